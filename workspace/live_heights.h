#pragma once

#include <atomic>
#include <chrono>
#include <memory>

#include "terrain/heightfield.h"
#include "terrain/tools/run_control.h"

namespace v_gui
{

// Copies of the heights that a run publishes between its iterations, for a
// view that shows the terrain as it grows, and as each run ends, for a view
// that follows every run of a script. Only while someone watches, and
// between iterations at most one copy per interval. The run's thread makes
// each copy whole; the watcher takes it whole and may keep it as long as it
// shows it: both hand copies over by exchanging pointers, so neither ever
// waits for the other, and two copies serve both.
class live_heights : public terraintool::iteration_listener
{
  public:
    explicit live_heights(std::chrono::steady_clock::duration interval = std::chrono::milliseconds(400));
    ~live_heights() override;
    live_heights(const live_heights &) = delete;
    live_heights &operator=(const live_heights &) = delete;

    // The watcher: copies are made only while it watches; with `only_run_ends`
    // none between iterations, so that a run nobody watches grow (the 3D view
    // closed) pays for no copy but its last.
    void set_watched(bool watched) noexcept { watched_.store(watched, std::memory_order_relaxed); }
    bool watched() const noexcept { return watched_.load(std::memory_order_relaxed); }
    void set_only_run_ends(bool only) noexcept { only_run_ends_.store(only, std::memory_order_relaxed); }

    // The run's thread. A confined run's copy is confined as the run will be.
    void iteration_ended(const terrainutil::heightfield &hf) override;
    void confined_iteration_ended(const terrainutil::heightfield &hf, const terraintool::run_confinement &confinement,
                                  const float *before, terraintool::confine_cache &kept) override;
    void run_ended(const terrainutil::heightfield &hf) override;

    // The watcher: the newest copy not taken yet, or null.
    std::unique_ptr<terrainutil::heightfield> take() noexcept;
    // A copy the watcher is done with, for the run to fill again.
    void give_back(std::unique_ptr<terrainutil::heightfield> copy) noexcept;
    // Drops a copy not taken yet, the heights it shows being out of date,
    // and the spare: the next run makes its own.
    void discard() noexcept;

  private:
    void publish_due(const terrainutil::heightfield &hf, const terraintool::run_confinement *confinement,
                     const float *before, terraintool::confine_cache *kept);
    void publish(const terrainutil::heightfield &hf, const terraintool::run_confinement *confinement,
                 const float *before, terraintool::confine_cache *kept);

    const std::chrono::steady_clock::duration interval_;
    std::atomic<bool> watched_{false};
    std::atomic<bool> only_run_ends_{false};
    // Touched by the run's thread only.
    std::chrono::steady_clock::time_point last_copy_{};
    std::atomic<terrainutil::heightfield *> newest_{nullptr};
    std::atomic<terrainutil::heightfield *> spare_{nullptr};
};

} // namespace v_gui
