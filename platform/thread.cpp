/*
 * Starts a thread that names itself, lowers its own priority if asked and then runs the given
 * entry; clock and sleep helpers go with it. The name is kept per thread, so current_thread_name
 * needs no thread object.
 */
#include "platform/thread.h"

#include <chrono>
#include <pthread.h>
#include <sys/resource.h>

namespace platform
{

namespace
{

thread_local std::string this_thread_name;

// The nice value is the distance below normal: low_priority 5 gives 10 - 5 = 5. Normal and higher
// priorities change nothing.
void apply_priority_hint(int priority)
{
    // Lower-than-normal priorities become a positive nice value for this thread
    // only; failure is harmless.
    if (priority < normal_priority)
        setpriority(PRIO_PROCESS, 0, normal_priority - priority);
}

} // namespace

named_thread::named_thread(std::string name, int priority, std::function<void()> entry) : name_(std::move(name))
{
    // The lambda holds its own copies and does not touch this object, so a detached thread can
    // outlive it.
    thread_ = std::thread([n = name_, priority, entry = std::move(entry)] {
        this_thread_name = n;
        // The kernel limits thread names to 15 characters.
        pthread_setname_np(pthread_self(), n.substr(0, 15).c_str());
        apply_priority_hint(priority);
        entry();
    });
}

named_thread::~named_thread()
{
    if (thread_.joinable())
        thread_.join();
}

void named_thread::join()
{
    if (thread_.joinable())
        thread_.join();
}

void named_thread::detach()
{
    if (thread_.joinable())
        thread_.detach();
}

std::int64_t system_time()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

void snooze(std::int64_t microseconds)
{
    std::this_thread::sleep_for(std::chrono::microseconds(microseconds));
}

std::string current_thread_name()
{
    return this_thread_name;
}

} // namespace platform
