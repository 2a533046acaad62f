#include "workspace/sigint_watch.h"

#include <atomic>

namespace v_gui
{

namespace
{

// What the handler reaches: lock-free atomics only, so it is async-signal-safe.
std::atomic<bool> sigint_seen{false};
std::atomic<terraintool::run_control *> sigint_control{nullptr};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<terraintool::run_control *>::is_always_lock_free);

extern "C" void on_sigint(int)
{
    sigint_seen.store(true, std::memory_order_relaxed);
    if (terraintool::run_control *control = sigint_control.load(std::memory_order_relaxed))
        control->cancel_current();
}

} // namespace

sigint_watch::catching::catching(sigint_watch &watch)
{
    sigint_control = &watch.control_;
    struct sigaction action = {};
    action.sa_handler = on_sigint;
    // Reset to the default on entry: the second SIGINT is not caught.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &previous_);
}

sigint_watch::catching::~catching()
{
    sigaction(SIGINT, &previous_, nullptr);
    sigint_control = nullptr;
}

bool sigint_watch::interrupted() const
{
    return sigint_seen.load(std::memory_order_relaxed);
}

void sigint_watch::reset()
{
    sigint_seen = false;
    cancelled_run_.clear();
}

// A SIGINT between the runner's last look and this run's start is not lost:
// the run is cancelled before it begins.
void sigint_watch::run_starting(const char *, terrainutil::heightfield &)
{
    if (interrupted())
        control_.cancel_current();
}

void sigint_watch::run_finished(const char *name, terrainutil::heightfield &, bool cancelled)
{
    if (cancelled)
        cancelled_run_ = name;
}

} // namespace v_gui
