#pragma once

#include <mutex>
#include <semaphore>

namespace platform
{

// A mutual-exclusion lock that the holding thread may take again; it is
// released after as many unlocks as locks. Usable with std::lock_guard.
class locker
{
  public:
    bool lock()
    {
        mutex_.lock();
        return true;
    }
    bool try_lock() { return mutex_.try_lock(); }
    void unlock() { mutex_.unlock(); }

  private:
    std::recursive_mutex mutex_;
};

// A lock that any thread may release: a selection is taken by "use" on one
// thread and may end with "release" on another.
class reference_lock
{
  public:
    bool lock()
    {
        semaphore_.acquire();
        return true;
    }
    bool try_lock() { return semaphore_.try_acquire(); }
    void unlock() { semaphore_.release(); }

  private:
    std::binary_semaphore semaphore_{1};
};

} // namespace platform
