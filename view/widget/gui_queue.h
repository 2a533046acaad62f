#pragma once

#include <deque>
#include <functional>
#include <mutex>

#include <QObject>

namespace v_gui
{

// Carries work from any thread to the GUI thread, where it runs in the order it
// was posted. `post` only queues and never waits for the GUI. The hand-over goes
// through a std::mutex rather than Qt's queued calls so that ThreadSanitizer
// sees it. Whoever posts must stop before the queue is destroyed.
class gui_queue : public QObject
{
  public:
    explicit gui_queue(QObject *parent = nullptr);

    void post(std::function<void()> work);
    // On the GUI thread runs what is queued and then `work`, at once, so that a
    // caller there sees the effect before it goes on; elsewhere posts `work`.
    void post_or_run(std::function<void()> work);

  protected:
    // Only this queue's wake-ups arrive here. The event itself is left
    // unread: it was made on the posting thread and handed over by Qt, whose
    // synchronisation ThreadSanitizer cannot see.
    void customEvent(QEvent *e) override;

  private:
    void drain();

    std::mutex mutex_;
    std::deque<std::function<void()>> work_;
    bool wake_posted_ = false;
};

} // namespace v_gui
