#pragma once

#include <functional>
#include <string>

#include <QApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QImage>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <QWidget>

namespace gui_test
{

// Processes events until `condition` holds or `timeout_ms` has passed. Wakes
// for every event and at least once a millisecond.
inline bool eventually(const std::function<bool()> &condition, int timeout_ms = 10000)
{
    QDeadlineTimer deadline(timeout_ms);
    QTimer tick;
    tick.start(1);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// Moves the pointer over the widget as the window system reports it.
inline void move_pointer(QWidget &w, QPoint where)
{
    QMouseEvent move(QEvent::MouseMove, QPointF(where), QPointF(w.mapToGlobal(where)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&w, &move);
}

struct bgr {
    int blue, green, red;
    friend bool operator==(const bgr &, const bgr &) = default;
};

inline bgr pixel_at(const QImage &image, int x, int y)
{
    const QColor c = image.pixelColor(x, y);
    return {c.blue(), c.green(), c.red()};
}

// Renders the widget as it would appear now, saved under /tmp for a look.
inline QImage screenshot(QWidget &w, const std::string &name)
{
    QImage image = w.grab().toImage();
    image.save(QString::fromStdString("/tmp/vellacor-" + name + ".png"));
    return image;
}

inline std::ostream &operator<<(std::ostream &os, const bgr &c)
{
    return os << "(blue " << c.blue << ", green " << c.green << ", red " << c.red << ")";
}

} // namespace gui_test
