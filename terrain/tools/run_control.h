#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "terrain/heightfield.h"
#include "terrain/tools/confine_cache.h"

namespace terraintool
{

// Told of every tool run that passes through tool_base::apply, on the thread
// that runs it and under the engine's execution lock, so it sees every run
// whatever started it. `name` is the tool's script name.
class run_observer
{
  public:
    virtual ~run_observer() = default;
    virtual void run_starting(const char *name, terrainutil::heightfield &hf) = 0;
    // `cancelled`: the run was asked to stop and may have left its work half done.
    virtual void run_finished(const char *name, terrainutil::heightfield &hf, bool cancelled) = 0;
    // Whether it holds the terrain as the run in progress found it, and puts
    // it back (false when it could not). A run that must be taken back
    // then needs no copy of its own.
    virtual bool keeps_terrain() const { return false; }
    virtual bool put_back(terrainutil::heightfield &) { return false; }
    // The heights as the run in progress found them, while keeps_terrain().
    virtual const float *kept_heights() const { return nullptr; }
    // The terrainscript lines that repeat the next run, for a run that its
    // object's properties alone do not describe (a stroke's points).
    virtual void next_run_replays_as(const std::string &) {}
};

// Confines what every run changes to part of the map.
class run_confinement
{
  public:
    virtual ~run_confinement() = default;
    // Whether it confines at all; when not, runs go untouched.
    virtual bool active() const = 0;
    // Why it cannot confine a run now (the run is then refused), or empty.
    virtual std::string refusal() const = 0;
    // After the run: each sample becomes before + m * (after - before) for
    // its weight m in [0, 1], exactly `before` where m is 0 and exactly what
    // the run left where m is 1.
    virtual void confine(const float *before, terrainutil::heightfield &hf) const = 0;
    // The same for one of several confines of the run that found `before`,
    // keeping in `kept` what the next of them may use again. By default it
    // keeps nothing.
    virtual void confine(const float *before, terrainutil::heightfield &hf, confine_cache &) const
    {
        confine(before, hf);
    }
};

// Told between the iterations of every run, on the run's thread, with the
// heights as they stand then: a whole state, never one half written. It must
// be cheap: runs call it often.
class iteration_listener
{
  public:
    virtual ~iteration_listener() = default;
    virtual void iteration_ended(const terrainutil::heightfield &hf) = 0;
    // The same for a run that `confinement` confines, which found the heights
    // `before`: the run will leave `hf` confined. `kept` lasts as long as the
    // run, for its confines to share. By default as any other.
    virtual void confined_iteration_ended(const terrainutil::heightfield &hf, const run_confinement &, const float *,
                                          confine_cache &)
    {
        iteration_ended(hf);
    }
    // The run ended and left `hf` as it stays, taken back or confined.
    virtual void run_ended(const terrainutil::heightfield &) {}
};

// Tells two observers of every run, in order: for a runner that watches runs
// beside the history.
class observer_pair : public run_observer
{
  public:
    observer_pair(run_observer &first, run_observer &second) : first_(first), second_(second) {}
    void run_starting(const char *name, terrainutil::heightfield &hf) override
    {
        first_.run_starting(name, hf);
        second_.run_starting(name, hf);
    }
    void run_finished(const char *name, terrainutil::heightfield &hf, bool cancelled) override
    {
        first_.run_finished(name, hf, cancelled);
        second_.run_finished(name, hf, cancelled);
    }
    bool keeps_terrain() const override { return first_.keeps_terrain() || second_.keeps_terrain(); }
    bool put_back(terrainutil::heightfield &hf) override
    {
        return first_.keeps_terrain() ? first_.put_back(hf) : second_.put_back(hf);
    }
    const float *kept_heights() const override
    {
        return first_.keeps_terrain() ? first_.kept_heights() : second_.kept_heights();
    }
    void next_run_replays_as(const std::string &lines) override
    {
        first_.next_run_replays_as(lines);
        second_.next_run_replays_as(lines);
    }

  private:
    run_observer &first_;
    run_observer &second_;
};

// Cooperative cancellation of the tool run in progress, and the observer of
// every run. The working set owns one and hands it to each of its tools.
//
// Every run gets a new number as it starts; a request to cancel names the run
// in progress at the moment it is made. So a request that comes too late for
// one run, or while none is running, never stops the next one.
class run_control
{
  public:
    // Any thread, a signal handler too (lock-free atomics only).
    void cancel_current() noexcept { cancel_up_to(current_.load(std::memory_order_relaxed)); }
    // Every run from now on stops at once, the one in progress included: for
    // shutting down while runs are still queued.
    void cancel_all() noexcept { cancel_up_to(UINT64_MAX); }
    // Whether the run in progress was asked to stop. Cheap: tools ask it
    // inside their loops.
    bool cancel_requested() const noexcept
    {
        return cancelled_.load(std::memory_order_relaxed) >= current_.load(std::memory_order_relaxed);
    }
    // The runner, right before a run: no earlier request reaches it.
    void start_run() noexcept { current_.fetch_add(1, std::memory_order_relaxed); }

    // Installed and removed while no run is in progress; null for none.
    void set_observer(run_observer *observer) noexcept { observer_.store(observer, std::memory_order_release); }
    run_observer *observer() const noexcept { return observer_.load(std::memory_order_acquire); }
    // Likewise: what every run is confined to; null for the whole map.
    void set_confinement(const run_confinement *c) noexcept { confinement_.store(c, std::memory_order_release); }
    const run_confinement *confinement() const noexcept { return confinement_.load(std::memory_order_acquire); }

    // Installed before any run and kept while runs may go on; null for none.
    void set_iteration_listener(iteration_listener *listener) noexcept
    {
        listener_.store(listener, std::memory_order_release);
    }
    // The run in progress finished one iteration.
    void iteration_ended(const terrainutil::heightfield &hf) const
    {
        iteration_listener *listener = listener_.load(std::memory_order_acquire);
        if (listener && confined_)
            listener->confined_iteration_ended(hf, *confined_, confined_before_, *confined_cache_);
        else if (listener)
            listener->iteration_ended(hf);
    }
    // The run in progress ended; `hf` is what it leaves.
    void run_ended(const terrainutil::heightfield &hf) const
    {
        if (iteration_listener *listener = listener_.load(std::memory_order_acquire))
            listener->run_ended(hf);
    }
    // The run's own thread, while a confined run changes the terrain: what
    // confines it, the heights it found and what its confines keep; null for
    // none.
    void set_confined_run(const run_confinement *confinement, const float *before, confine_cache *kept) noexcept
    {
        confined_ = confinement;
        confined_before_ = before;
        confined_cache_ = kept;
    }

  private:
    // The highest run number asked to stop only grows.
    void cancel_up_to(std::uint64_t run) noexcept
    {
        std::uint64_t seen = cancelled_.load(std::memory_order_relaxed);
        while (seen < run && !cancelled_.compare_exchange_weak(seen, run, std::memory_order_relaxed))
            ;
    }

    static_assert(std::atomic<std::uint64_t>::is_always_lock_free, "cancel_current must be async-signal-safe");

    std::atomic<std::uint64_t> current_{1};
    std::atomic<std::uint64_t> cancelled_{0};
    std::atomic<run_observer *> observer_{nullptr};
    std::atomic<const run_confinement *> confinement_{nullptr};
    std::atomic<iteration_listener *> listener_{nullptr};
    // Only the thread of the run in progress touches them.
    const run_confinement *confined_ = nullptr;
    const float *confined_before_ = nullptr;
    confine_cache *confined_cache_ = nullptr;
};

// Tells the control's listener, if any, that an iteration ended.
inline void iteration_ended(const run_control *control, const terrainutil::heightfield &hf)
{
    if (control)
        control->iteration_ended(hf);
}

// Whether a run that reports to `control` should stop now; never without one.
inline bool stop_requested(const run_control *control) noexcept
{
    return control && control->cancel_requested();
}

} // namespace terraintool
