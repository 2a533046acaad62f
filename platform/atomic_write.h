#pragma once

#include <functional>
#include <string>

#include "platform/file.h"

namespace platform
{

// The text of an errno, or "unexpected end of file" for 0.
std::string describe_error(int err);

// Runs `write` on a new file beside `path` (it returns the reason of its
// failure, or an empty string), syncs it and renames it over `path`. On any
// failure the new file is removed and an old file at `path` stays as it was.
// Returns the reason of the failure, or an empty string.
std::string write_beside_then_rename(const std::string &path, const std::function<std::string(file &)> &write);

} // namespace platform
