#include "terrain/tools/confine_cache.h"

#include <new>

namespace terraintool
{

bool confine_cache::fit(std::uint32_t width, std::uint32_t height, std::uint64_t key)
{
    if (weights_ && width == width_ && height == height_ && key == key_)
        return true;
    weights_.reset();
    known_.clear();
    try {
        // Left uninitialised: a row is touched only once it is worked out.
        weights_ = std::make_unique_for_overwrite<float[]>(std::size_t(width) * height);
        known_.assign(height, {0, 0});
    } catch (const std::bad_alloc &) {
        weights_.reset();
        return false;
    }
    width_ = width;
    height_ = height;
    key_ = key;
    return true;
}

} // namespace terraintool
