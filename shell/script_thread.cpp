/*
 * Runs queued tasks one after another on its own thread. post() wraps a line as a task; mutex_
 * guards the queue, the stop flag and the after_each_ callback, while the engine's lock covers
 * only the task itself.
 */
#include "shell/script_thread.h"

#include "script/engine.h"

namespace v_gui
{

script_thread::script_thread() : thread_("vellacor-shell:script", platform::normal_priority, [this] { run(); }) {}

script_thread::~script_thread()
{
    {
        std::lock_guard guard(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void script_thread::post(std::string line, std::function<void(int result)> done)
{
    post_task([line = std::move(line), done = std::move(done)] {
        int result = terrainscript::scriptengine()->execute(line);
        if (done)
            done(result);
    });
}

void script_thread::post_task(std::function<void()> task)
{
    {
        std::lock_guard guard(mutex_);
        // A task posted once the destructor has set the flag is dropped, and its done is not
        // called.
        if (stopping_)
            return;
        queue_.push_back(std::move(task));
    }
    wake_.notify_one();
}

void script_thread::set_after_each(std::function<void()> after_each)
{
    std::lock_guard guard(mutex_);
    after_each_ = std::move(after_each);
}

void script_thread::run()
{
    for (;;) {
        std::function<void()> task;
        std::function<void()> after_each;
        {
            std::unique_lock guard(mutex_);
            wake_.wait(guard, [this] { return stopping_ || !queue_.empty(); });
            // Stopping alone does not end the loop; the queue must also be empty.
            if (queue_.empty())
                return;
            task = std::move(queue_.front());
            queue_.pop_front();
            // Copied under mutex_, so another thread may replace the callback while this one calls
            // it.
            after_each = after_each_;
        }
        {
            std::lock_guard execution(terrainscript::scriptengine()->lock);
            task();
        }
        if (after_each)
            after_each();
    }
}

} // namespace v_gui
