#pragma once

#include <string>

#include <QWidget>

#include "platform/geometry.h"
#include "platform/status_sink.h"
#include "view/widget/gui_queue.h"

// Shows what the system is busy with: a title line over a red progress bar.
class statusView : public QWidget
{
  public:
    explicit statusView(QWidget *parent);

    float percent = 1.0f;
    std::string title = "Initializing...";

  protected:
    void paintEvent(QPaintEvent *e) override;
};

// A small floating window that never takes the focus. Closing it only hides
// it, so posting to it stays safe for the rest of the run.
class statusWin : public QWidget, public platform::status_sink
{
  public:
    statusWin(platform::rect frame, const char *title);
    ~statusWin() override;

    // Any thread; only queues the message and returns.
    void post(const platform::message &m) override;
    // GUI thread.
    void MessageReceived(const platform::message &m);

    statusView *status_view;

  protected:
    void closeEvent(QCloseEvent *e) override;

  private:
    v_gui::gui_queue queue;
};
