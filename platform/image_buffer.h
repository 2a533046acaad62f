#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/geometry.h"

namespace platform
{

// A 32-bit image, four bytes per pixel in the order blue, green, red, alpha.
// Its bounds are inclusive like rect's: bounds {0, 0, 1024, 1024} hold
// 1025 x 1025 pixels.
class image_buffer
{
  public:
    explicit image_buffer(rect bounds);

    rect bounds() const { return bounds_; }
    int width() const { return width_; }
    int height() const { return height_; }
    std::size_t bytes_per_row() const { return bytes_per_row_; }
    std::uint8_t *bits() { return bits_.data(); }
    const std::uint8_t *bits() const { return bits_.data(); }
    std::uint8_t *pixel(int x, int y) { return bits_.data() + bytes_per_row_ * std::size_t(y) + 4 * std::size_t(x); }
    const std::uint8_t *pixel(int x, int y) const
    {
        return bits_.data() + bytes_per_row_ * std::size_t(y) + 4 * std::size_t(x);
    }

  private:
    rect bounds_;
    int width_;
    int height_;
    std::size_t bytes_per_row_;
    std::vector<std::uint8_t> bits_;
};

} // namespace platform
