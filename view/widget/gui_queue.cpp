/*
 * Hands work from any thread to the one this object lives in: posts gather under the mutex, and a
 * Qt event has that thread run them in order.
 */
#include "view/widget/gui_queue.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>

namespace v_gui
{

namespace
{
const QEvent::Type wake_event = static_cast<QEvent::Type>(QEvent::registerEventType());
}

gui_queue::gui_queue(QObject *parent) : QObject(parent) {}

void gui_queue::post(std::function<void()> work)
{
    bool wake = false;
    {
        std::lock_guard guard(mutex_);
        work_.push_back(std::move(work));
        wake = !wake_posted_;
        wake_posted_ = true;
    }
    // One wake-up per batch: a flood of posts costs one event, not one each.
    if (wake)
        QCoreApplication::postEvent(this, new QEvent(wake_event));
}

void gui_queue::post_or_run(std::function<void()> work)
{
    if (QThread::currentThread() != thread()) {
        post(std::move(work));
        return;
    }
    // Earlier posts run first, so this work cannot overtake them; their wake-up may then find
    // nothing left.
    drain();
    work();
}

void gui_queue::customEvent(QEvent *)
{
    drain();
}

void gui_queue::drain()
{
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard guard(mutex_);
        // Work runs from the swapped-out batch with the mutex free, so it may post again; that
        // post wakes anew.
        batch.swap(work_);
        wake_posted_ = false;
    }
    for (auto &work : batch)
        work();
}

} // namespace v_gui
