#include "interrupt.h"

#include <atomic>
#include <pthread.h>

namespace cli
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

void handle_sigint(void (*handler)(int), int flags)
{
    struct sigaction action = {};
    action.sa_handler = handler;
    action.sa_flags = flags;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
}

} // namespace

sigint_watch::sigint_watch(terraintool::run_control &control) : control_(control)
{
    sigint_seen = false;
    sigint_control = &control;
    control_.set_observer(this);
    // Reset to the default on entry: the second SIGINT is not caught.
    handle_sigint(on_sigint, SA_RESTART | SA_RESETHAND);
}

sigint_watch::~sigint_watch()
{
    handle_sigint(SIG_DFL, 0);
    control_.set_observer(nullptr);
    sigint_control = nullptr;
}

bool sigint_watch::interrupted() const
{
    return sigint_seen.load(std::memory_order_relaxed);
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

sigint_held::sigint_held()
{
    sigset_t sigint;
    sigemptyset(&sigint);
    sigaddset(&sigint, SIGINT);
    pthread_sigmask(SIG_BLOCK, &sigint, &previous_);
}

sigint_held::~sigint_held()
{
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

} // namespace cli
