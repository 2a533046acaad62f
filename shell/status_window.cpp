/*
 * Shows a run's title and progress, with a Cancel button while it runs. post() queues a message,
 * MessageReceived() stores its value in the view and asks for a repaint of just that area, and
 * paintEvent() draws from the stored values. Window flags and focus settings keep the window from
 * taking the keyboard from the active one.
 */
#include "shell/status_window.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPaintEvent>
#include <QPainter>

#include "shell/window_placement.h"
#include "view/widget/pixel_rect.h"

namespace
{

// Layout of the view, in its own coordinates.
constexpr float bar_inset = 5.0f;
constexpr float bar_top = 15.0f;
constexpr float bar_bottom = 20.0f;
constexpr float title_bottom = 14.0f;
constexpr QPointF title_baseline{5.0, 10.0};

float bounds_width(const QWidget &w)
{
    // The far edge in pixel coordinates: a view 201 wide gives 200. bar_rect() then has 190 for
    // the bar, so a fraction of 0.5 reaches from 5 to 100.
    return float(w.width() - 1);
}

QRect bar_rect(const QWidget &w, float fraction)
{
    const float bar_width = bounds_width(w) - 2 * bar_inset;
    return v_gui::pixel_rect(bar_inset, bar_top, bar_inset + bar_width * fraction, bar_bottom);
}

} // namespace

statusView::statusView(QWidget *parent) : QWidget(parent)
{
    setObjectName("status-view-for-editor");
    // Qt does not clear the background under this attribute, so paintEvent() must fill the whole
    // exposed area, which its first fill does.
    setAttribute(Qt::WA_OpaquePaintEvent);
    QFont f = font();
    f.setPixelSize(10);
    setFont(f);
}

void statusView::paintEvent(QPaintEvent *e)
{
    QPainter p(this);
    p.fillRect(e->rect(), Qt::white);
    p.setPen(Qt::black);
    p.drawText(title_baseline, QString::fromStdString(title));
    // percent holds a fraction, with 1 for a full bar. The outline comes after the fill so that
    // red does not cover it.
    p.fillRect(bar_rect(*this, percent), QColor(255, 0, 0));
    v_gui::stroke_pixel_rect(p, bar_rect(*this, 1.0f), Qt::black);
}

statusWin::statusWin(platform::rect frame, const char *title)
    : QWidget(nullptr, Qt::Tool | Qt::WindowDoesNotAcceptFocus | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint)
{
    setWindowTitle(title);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    const QRect r = v_gui::pixel_rect(frame);
    setGeometry(r);
    setFixedHeight(r.height());

    status_view = new statusView(this);
    cancel_button = new QPushButton("Cancel", this);
    cancel_button->setFocusPolicy(Qt::NoFocus);
    cancel_button->setFont(status_view->font());
    cancel_button->setFixedHeight(r.height());
    cancel_button->hide();
    connect(cancel_button, &QPushButton::clicked, this, [this] {
        if (cancel_)
            cancel_();
    });
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(status_view, 1);
    layout->addWidget(cancel_button);
}

statusWin::~statusWin()
{
    if (StatusWindow() == this)
        initStatusWindow(nullptr);
}

void statusWin::post(const platform::message &m)
{
    queue.post([this, m] { MessageReceived(m); });
}

void statusWin::MessageReceived(const platform::message &m)
{
    switch (m.what) {
    case platform::status_percent_what:
        // A message without its fraction leaves the bar as it was.
        if (auto fraction = m.find_float("Percent"))
            status_view->percent = *fraction;
        // The whole bar is repainted, as a smaller fraction has to uncover white.
        status_view->update(bar_rect(*status_view, 1.0f));
        break;
    case platform::status_title_what:
        status_view->title = m.find_string("Title").value_or("");
        status_view->update(v_gui::pixel_rect(0, 0, bounds_width(*status_view), title_bottom));
        break;
    case platform::status_running_what:
        if (auto running = m.find_int32("Running"))
            showCancel(*running != 0);
        break;
    default:
        break;
    }
}

// The bar keeps its width: the window grows by the button and shrinks back.
void statusWin::showCancel(bool running)
{
    // isVisibleTo() tells whether the button is meant to show even while the window is hidden. A
    // repeated state must stop here, or the width would change again: 600 with an 80 wide button
    // becomes 680, then 600 after the run.
    if (running == cancel_button->isVisibleTo(this))
        return;
    const int button_width = cancel_button->sizeHint().width();
    cancel_button->setFixedWidth(button_width);
    cancel_button->setVisible(running);
    resize(width() + (running ? button_width : -button_width), height());
    if (isVisible())
        v_gui::keep_on_screen(*this);
}

void statusWin::closeEvent(QCloseEvent *e)
{
    // Closing only hides the window; the object stays and can still take messages.
    e->ignore();
    hide();
}
