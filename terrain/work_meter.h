#pragma once

#include <cstdint>
#include <functional>
#include <utility>

namespace terrainutil
{

// Asks whether to stop once per `interval` units of work (brush cells,
// smoothed samples) instead of once per step, so that a stop is seen within
// a bounded amount of work however long one step is, and asking stays cheap.
class work_meter
{
  public:
    // About a tenth of a millisecond of brush work.
    static constexpr std::int64_t default_interval = std::int64_t(1) << 16;

    explicit work_meter(std::function<bool()> stop, std::int64_t interval = default_interval)
        : stop_(std::move(stop)), interval_(interval), left_(interval)
    {
    }

    // Counts `units` of work about to be done: true once the stop said so.
    bool count(std::int64_t units)
    {
        left_ -= units;
        if (left_ > 0 || stopped_)
            return stopped_;
        left_ = interval_;
        stopped_ = stop_ && stop_();
        return stopped_;
    }

    bool stopped() const { return stopped_; }

  private:
    std::function<bool()> stop_;
    std::int64_t interval_;
    std::int64_t left_;
    bool stopped_ = false;
};

} // namespace terrainutil
