#pragma once

#include <functional>
#include <string>

#include <QPushButton>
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
// it, so posting to it stays safe for the rest of the run. While a run that
// can be cancelled is in progress it shows a Cancel button beside the bar,
// widening itself by the button's width.
class statusWin : public QWidget, public platform::status_sink
{
  public:
    statusWin(platform::rect frame, const char *title);
    ~statusWin() override;

    // Any thread; only queues the message and returns.
    void post(const platform::message &m) override;
    // GUI thread.
    void MessageReceived(const platform::message &m);
    // What the Cancel button does.
    void setCancelHandler(std::function<void()> cancel) { cancel_ = std::move(cancel); }

    statusView *status_view;
    QPushButton *cancel_button;

  protected:
    void closeEvent(QCloseEvent *e) override;

  private:
    void showCancel(bool running);

    std::function<void()> cancel_;
    v_gui::gui_queue queue;
};
