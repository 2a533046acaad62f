/*
 * Sizes a zero-filled pixel buffer from inclusive bounds: left 0 and right 1024 give width 1025.
 */
#include "platform/image_buffer.h"

namespace platform
{

image_buffer::image_buffer(rect bounds)
    : bounds_(bounds), width_(int(bounds.right - bounds.left) + 1), height_(int(bounds.bottom - bounds.top) + 1),
      bytes_per_row_(std::size_t(width_) * 4), bits_(bytes_per_row_ * std::size_t(height_), 0)
{
}

} // namespace platform
