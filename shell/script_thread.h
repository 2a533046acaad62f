#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>

#include "platform/thread.h"

namespace v_gui
{

// The one thread that executes what the GUI hands to the engine: console lines,
// palette lines, slider writes and the editor window's smooth, save and open.
// Work runs one item at a time, in the order posted, each under the engine's
// execution lock, so the GUI thread never waits for a command or a tool run.
class script_thread
{
  public:
    script_thread();
    script_thread(const script_thread &) = delete;
    script_thread &operator=(const script_thread &) = delete;
    // Runs every item still queued, then joins: a save or export asked for
    // before a quit is written. Whoever quits cancels the tool runs first.
    ~script_thread();

    // Executes `line` on the engine. `done`, when given, runs right afterwards on
    // this thread with execute's result while the execution lock is still held,
    // so it may read the engine's output and capture_input of that very line. It
    // must not touch widgets; to reach one it posts to the GUI thread.
    void post(std::string line, std::function<void(int result)> done = {});

    // Runs `task` on this thread under the engine's execution lock.
    void post_task(std::function<void()> task);

    // Called on this thread after every item, once the execution lock is
    // released: whoever shows the engine's results learns that it may look.
    void set_after_each(std::function<void()> after_each);

  private:
    void run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> queue_;
    std::function<void()> after_each_;
    bool stopping_ = false;
    platform::named_thread thread_; // last: starts once the queue exists
};

} // namespace v_gui
