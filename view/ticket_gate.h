#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace v_gui
{

// Admits one holder at a time, strictly in the order the tickets were drawn,
// so runs pass in the order they were started, whichever thread wakes first.
class ticket_gate
{
  public:
    std::uint64_t draw()
    {
        std::lock_guard guard(mutex_);
        return next_++;
    }
    void enter(std::uint64_t ticket)
    {
        std::unique_lock guard(mutex_);
        turn_changed_.wait(guard, [&] { return serving_ == ticket; });
    }
    void leave()
    {
        {
            std::lock_guard guard(mutex_);
            ++serving_;
        }
        turn_changed_.notify_all();
    }
    // Tickets drawn so far: every ticket below it has been handed out.
    std::uint64_t drawn()
    {
        std::lock_guard guard(mutex_);
        return next_;
    }
    void lock() { enter(draw()); }
    void unlock() { leave(); }

  private:
    std::mutex mutex_;
    std::condition_variable turn_changed_;
    std::uint64_t next_ = 0;
    std::uint64_t serving_ = 0;
};

} // namespace v_gui
