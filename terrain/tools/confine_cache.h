#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace terraintool
{

// What one run's confines may keep for the next: the run's heights before it
// stay as they are until it ends, so weights worked out from them once stay
// right, as long as the settings they came from (`key`) do. Per row, the
// columns worked out so far; the rows are taken from memory only as they
// are filled.
class confine_cache
{
  public:
    // Room for width x height weights of settings `key`, dropping those of
    // other settings or another size; false when there is no room.
    bool fit(std::uint32_t width, std::uint32_t height, std::uint64_t key);
    // Whether a confine filled it: then the run's last one reads it too.
    bool in_use() const { return weights_ != nullptr; }

    float *row(std::uint32_t y) { return weights_.get() + std::size_t(width_) * y; }
    // The columns [first, last) of row y worked out; empty at first.
    std::pair<std::uint32_t, std::uint32_t> &known(std::uint32_t y) { return known_[y]; }

  private:
    std::uint32_t width_ = 0, height_ = 0;
    std::uint64_t key_ = 0;
    std::unique_ptr<float[]> weights_;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> known_;
};

} // namespace terraintool
