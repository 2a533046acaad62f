#pragma once

#include <string>

#include "terrain/heightfield.h"

namespace terrainutil
{

// The heightmap file: width and height as unsigned 32-bit, then the heights as
// 32-bit floats row after row, all little-endian, with no header or trailer.

// Writes beside `path` and renames over it, so a failure leaves any old file
// as it was. On failure `error` holds one line naming the file.
bool save_heightmap(const heightfield &hf, const std::string &path, std::string &error);

// Replaces the terrain with the file's and sets dirty. A file that is short,
// has sizes of 0, not powers of two or above 16384, or whose length does not
// match its sizes is refused with `error` set and the terrain untouched.
bool open_heightmap(heightfield &hf, const std::string &path, std::string &error);

} // namespace terrainutil
