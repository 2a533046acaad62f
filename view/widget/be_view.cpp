#include "view/widget/be_view.h"

#include <cstdio>
#include <cstring>
#include <mutex>

#include <QApplication>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include "script/engine.h"
#include "view/dispatch.h"
#include "view/looper.h"
#include "view/widget/pixel_rect.h"
#include "view/widget/toolbox.h"

namespace v_gui
{

namespace
{

// Half the side of the magnifier's frame, and of its source square.
constexpr float magnifier_half = 20.0f;
constexpr float magnified_half = 5.0f;
// Pointer movement redraws this far around the old and the new position, and
// wherever the read-outs reach beyond that.
constexpr float overlay_reach = 40.0f;
constexpr QPointF height_readout_offset{-20.0, -22.0};
constexpr QPointF position_readout_offset{-20.0, 32.0};

QFont readout_font()
{
    QFont f;
    f.setPixelSize(9);
    f.setStyleStrategy(QFont::NoAntialias);
    return f;
}

// Half black, half white, alternating pixel by pixel.
QBrush mixed_colors()
{
    QImage pattern(2, 2, QImage::Format_RGB32);
    pattern.setPixel(0, 0, qRgb(0, 0, 0));
    pattern.setPixel(1, 1, qRgb(0, 0, 0));
    pattern.setPixel(1, 0, qRgb(255, 255, 255));
    pattern.setPixel(0, 1, qRgb(255, 255, 255));
    return QBrush(pattern);
}

// A float appended to a string: fixed notation, two decimals.
QString two_decimals(float v)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", double(v));
    return QString::fromLatin1(text);
}

bool same_samples(const terrainutil::heightfield &a, const terrainutil::heightfield &b)
{
    return a.width() == b.width() && a.height() == b.height() &&
           std::memcmp(a.data(), b.data(), std::size_t(a.width()) * a.height() * sizeof(float)) == 0;
}

QRect around(float x, float y, float reach)
{
    return pixel_rect(x - reach, y - reach, x + reach, y + reach);
}

} // namespace

beView::beView(QWidget *parent) : QWidget(parent), set_(*this, this)
{
    setObjectName(view_object_name);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    const platform::image_buffer &bitmap = *set_.bitmap;
    image_ =
        QImage(bitmap.bits(), bitmap.width(), bitmap.height(), qsizetype(bitmap.bytes_per_row()), QImage::Format_RGB32);
    setMinimumSize(bitmap.width(), bitmap.height());
}

beView::~beView()
{
    waitForRuns();
}

void beView::arm_point_capture(std::int32_t kind)
{
    capture_kind = kind;
    point_capture = true;
}

void beView::disarm_point_capture()
{
    point_capture = false;
}

void beView::refresh_view()
{
    queue_.post([this] { update(); });
}

void beView::showCurrentTerrain()
{
    queue_.post([this] { reshadeIfStale(); });
}

// Re-shades only while nothing can write the heights: no view-started run
// pending, and the engine's execution lock free, taken for the shading so
// that no line can start meanwhile. Never waits for it. Heights that are bit
// for bit the ones shown (a cancelled run put back, an undo of nothing) give
// the same picture: the status window keeps what it said about them.
void beView::reshadeIfStale()
{
    if (num_waiting_jobs.load() != 0)
        return;
    std::unique_lock idle(terrainscript::scriptengine()->lock, std::try_to_lock);
    if (!idle.owns_lock() || !set_.hf->dirty)
        return;
    set_.hf->dirty = false;
    if (shaded_ && same_samples(*set_.hf, shown_heights_))
        return;
    set_.shader.Shade(set_.bitmap.get(), set_.hf.get(), set_.bitmap->bounds());
    shown_heights_ = *set_.hf;
    shaded_ = true;
    update();
}

void beView::paintEvent(QPaintEvent *e)
{
    reshadeIfStale();

    QPainter p(this);
    p.setFont(readout_font());
    const QRect damaged = e->rect();
    p.drawImage(damaged.topLeft(), image_, damaged);

    p.drawImage(QRectF(mouse_x - magnifier_half, mouse_y - magnifier_half, 2 * magnifier_half, 2 * magnifier_half),
                image_,
                QRectF(mouse_x - magnified_half, mouse_y - magnified_half, 2 * magnified_half, 2 * magnified_half));

    const QRect image_bounds = pixel_rect(set_.bitmap->bounds());
    const QRect view = rect();
    const QBrush margin = mixed_colors();
    p.fillRect(QRect(QPoint(image_bounds.right(), 0), view.bottomRight()), margin);
    p.fillRect(QRect(QPoint(0, image_bounds.bottom()), QPoint(image_bounds.right(), view.bottom())), margin);

    p.setPen(Qt::black);
    const QPointF pointer(mouse_x, mouse_y);
    p.drawText(pointer + height_readout_offset, heightReadout(mouse_x, mouse_y));
    p.drawText(pointer + position_readout_offset, positionReadout(mouse_x, mouse_y));

    p.setCompositionMode(QPainter::RasterOp_NotDestination);
    stroke_pixel_rect(p, around(mouse_x, mouse_y, magnifier_half), Qt::black);
}

void beView::mousePressEvent(QMouseEvent *e)
{
    const std::uint64_t now = e->timestamp();
    const bool in_series = clicks_ >= 2 && now - last_press_ms_ <= std::uint64_t(QApplication::doubleClickInterval());
    clicks_ = in_series ? clicks_ + 1 : 1;
    last_press_ms_ = now;
    MouseDown(e->position(), e->buttons(), clicks_);
}

void beView::mouseDoubleClickEvent(QMouseEvent *e)
{
    clicks_ = 2;
    last_press_ms_ = e->timestamp();
    MouseDown(e->position(), e->buttons(), clicks_);
}

void beView::mouseMoveEvent(QMouseEvent *e)
{
    MouseMoved(e->position());
}

void beView::MouseDown(QPointF where, Qt::MouseButtons buttons, int clicks)
{
    if (point_capture && capture_kind == capture_point) {
        if (auto *w = dynamic_cast<looper *>(window())) {
            platform::message m(mouse_click_what);
            m.add_point("mouse_click", {float(where.x()), float(where.y())});
            w->PostMessage(std::move(m));
        }
    }
    if (buttons & Qt::RightButton)
        centrePaletteOn(where);
    else if ((buttons & Qt::LeftButton) && clicks > 1)
        startRun();
}

void beView::MouseMoved(QPointF where)
{
    const float old_x = mouse_x;
    const float old_y = mouse_y;
    mouse_x = float(where.x());
    mouse_y = float(where.y());
    update(overlayArea(mouse_x, mouse_y));
    update(overlayArea(old_x, old_y));
}

QString beView::heightReadout(float x, float y) const
{
    return "h:" + two_decimals(shown_heights_.heightat(x, y));
}

QString beView::positionReadout(float x, float y) const
{
    return two_decimals(x) + ", " + two_decimals(y);
}

// The text of a long read-out ("1000.00, 1000.00") reaches past the square;
// it is redrawn too, so that no trace of it stays behind.
QRect beView::overlayArea(float x, float y) const
{
    const QFontMetrics metrics(readout_font());
    const QPointF pointer(x, y);
    auto text_area = [&](const QString &text, QPointF offset) {
        const QPointF origin = pointer + offset;
        return metrics.boundingRect(text).translated(int(origin.x()), int(origin.y())).adjusted(-2, -2, 2, 2);
    };
    return around(x, y, overlay_reach) | text_area(heightReadout(x, y), height_readout_offset) |
           text_area(positionReadout(x, y), position_readout_offset);
}

void beView::centrePaletteOn(QPointF where)
{
    QWidget *palette = toolbox();
    if (!palette)
        return;
    const QPointF screen = mapToGlobal(where);
    const QRect b = palette->frameGeometry();
    palette->move(int(screen.x() - (b.width() - 1) * 0.5), int(screen.y() - (b.height() - 1) * 0.5));
    palette->show();
    palette->raise();
}

void beView::startRun()
{
    reapFinishedRuns();
    const dispatch_ticket ticket = announce_dispatch(console_);
    run &r = runs_.emplace_back();
    r.thread = std::make_unique<platform::named_thread>("dispatch-thread", platform::low_priority,
                                                        [this, ticket, console = console_, &r] {
                                                            apply_dispatch(ticket, console);
                                                            showCurrentTerrain();
                                                            r.finished = true;
                                                        });
}

void beView::reapFinishedRuns()
{
    runs_.remove_if([](run &r) {
        if (!r.finished)
            return false;
        r.thread->join();
        return true;
    });
}

void beView::waitForRuns()
{
    for (run &r : runs_)
        r.thread->join();
    runs_.clear();
}

} // namespace v_gui
