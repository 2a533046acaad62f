#include "workspace/live_heights.h"

namespace v_gui
{

live_heights::live_heights(std::chrono::steady_clock::duration interval) : interval_(interval) {}

live_heights::~live_heights()
{
    discard();
}

void live_heights::iteration_ended(const terrainutil::heightfield &hf)
{
    publish_due(hf, nullptr, nullptr, nullptr);
}

void live_heights::confined_iteration_ended(const terrainutil::heightfield &hf,
                                            const terraintool::run_confinement &confinement, const float *before,
                                            terraintool::confine_cache &kept)
{
    publish_due(hf, &confinement, before, &kept);
}

// Whatever the interval: the next run may take long to publish anything.
void live_heights::run_ended(const terrainutil::heightfield &hf)
{
    if (watched())
        publish(hf, nullptr, nullptr, nullptr);
}

void live_heights::publish_due(const terrainutil::heightfield &hf, const terraintool::run_confinement *confinement,
                               const float *before, terraintool::confine_cache *kept)
{
    if (!watched() || only_run_ends_.load(std::memory_order_relaxed))
        return;
    const auto now = std::chrono::steady_clock::now();
    if (last_copy_ != std::chrono::steady_clock::time_point{} && now - last_copy_ < interval_)
        return;
    last_copy_ = now;
    publish(hf, confinement, before, kept);
}

void live_heights::publish(const terrainutil::heightfield &hf, const terraintool::run_confinement *confinement,
                           const float *before, terraintool::confine_cache *kept)
{
    std::unique_ptr<terrainutil::heightfield> copy(spare_.exchange(nullptr, std::memory_order_acquire));
    // While the watcher holds the other copy, the one it has not taken yet
    // is filled again: two copies, but for the instant the watcher swaps the
    // one it holds for the next.
    if (!copy)
        copy.reset(newest_.exchange(nullptr, std::memory_order_acq_rel));
    if (copy)
        *copy = hf;
    else
        copy = std::make_unique<terrainutil::heightfield>(hf);
    // The run's heights before it stay as they are through it: what one
    // copy's confine worked out from them serves every later copy.
    if (confinement && before)
        confinement->confine(before, *copy, *kept);
    give_back(std::unique_ptr<terrainutil::heightfield>(newest_.exchange(copy.release(), std::memory_order_acq_rel)));
}

std::unique_ptr<terrainutil::heightfield> live_heights::take() noexcept
{
    return std::unique_ptr<terrainutil::heightfield>(newest_.exchange(nullptr, std::memory_order_acq_rel));
}

void live_heights::give_back(std::unique_ptr<terrainutil::heightfield> copy) noexcept
{
    if (copy)
        delete spare_.exchange(copy.release(), std::memory_order_acq_rel);
}

void live_heights::discard() noexcept
{
    delete newest_.exchange(nullptr, std::memory_order_acq_rel);
    delete spare_.exchange(nullptr, std::memory_order_acq_rel);
}

} // namespace v_gui
