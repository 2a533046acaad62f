#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/image_buffer.h"

namespace v_gui
{

// Writes the top-left width x height pixels of `image` as an 8-bit RGB PNG,
// beside `path` first and then renamed over it, so a failure leaves any old
// file as it was. On failure `error` names the file and the reason. The
// image's pixels are turned into RGB where they are, so that the largest
// terrain's picture needs no second copy; it is taken for that.
bool write_png(platform::image_buffer &&image, int width, int height, const std::string &path, std::string &error);

// The top-left width x height pixels turned into RGB rows where they are,
// packed from the start of the image's own bytes; the image is taken for it.
const std::uint8_t *pack_rgb(platform::image_buffer &image, int width, int height);

// The same PNG as bytes in memory; empty when it could not be encoded.
std::vector<std::uint8_t> encode_png(const platform::image_buffer &image, int width, int height);

// The same PNG onto standard output.
bool write_png_to_standard_output(platform::image_buffer &&image, int width, int height, std::string &error);

} // namespace v_gui
