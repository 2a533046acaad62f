#include "view/widget/be_view.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <utility>

#include <QApplication>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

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
// Often enough to see a run grow; a run copies between its iterations no more often anyway.
constexpr int live_poll_ms = 200;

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

QRect around(float x, float y, float reach)
{
    return pixel_rect(x - reach, y - reach, x + reach, y + reach);
}

} // namespace

beView::beView(QWidget *parent) : QWidget(parent), set_(*this, this), picture_(set_.shader, *set_.bitmap)
{
    setObjectName(view_object_name);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    setMinimumSize(picture_.size());
    connect(&live_timer_, &QTimer::timeout, this, &beView::showLiveCopy);
    set_.live.set_only_run_ends(true);
}

beView::~beView()
{
    watchRuns(false);
    waitForRuns();
}

void beView::watchRuns(bool watch)
{
    set_.live.set_watched(watch);
    if (watch) {
        live_timer_.start(live_poll_ms);
        return;
    }
    live_timer_.stop();
    // Nobody takes them now: their memory goes back at once.
    set_.live.discard();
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
// the same picture: the status window keeps what it said about them. A
// stroke being dragged keeps its preview until it ends.
void beView::reshadeIfStale()
{
    if (stroke_ || num_waiting_jobs.load() != 0)
        return;
    std::unique_lock idle(terrainscript::scriptengine()->lock, std::try_to_lock);
    if (!idle.owns_lock())
        return;
    // The change has ended: a copy from before its end is out of date.
    set_.live.discard();
    refreshMaskOverlay();
    if (!set_.hf->dirty && !preview_stale_)
        return;
    set_.hf->dirty = false;
    preview_stale_ = false;
    // Once the change has ended the picture shows the terrain, not a run's copy.
    if (takeHeights() || live_copy_) {
        picture_.show(shown_heights_);
        short_of_memory_ = false;
        shaded_ = true;
        ++heights_serial_;
        refreshMaskOverlay();
        fitToPicture();
        update();
    }
    // Told even of heights put back as they were: it may show a run's copy
    // since, which goes back once nobody shows it.
    std::unique_ptr<terrainutil::heightfield> copy = std::move(live_copy_);
    if (shaded_listener_)
        shaded_listener_();
    set_.live.give_back(std::move(copy));
}

// A run's copy, shaded without a word to the status window, which follows
// the run meanwhile, and kept whole while it is shown. Never the engine's
// lock: a run holds it for long.
void beView::showLiveCopy()
{
    if (stroke_)
        return;
    std::unique_ptr<terrainutil::heightfield> copy = set_.live.take();
    if (!copy)
        return;
    picture_.showQuietly(*copy);
    std::unique_ptr<terrainutil::heightfield> before = std::exchange(live_copy_, std::move(copy));
    preview_stale_ = true;
    fitToPicture();
    update();
    if (shaded_listener_)
        shaded_listener_();
    // Nobody shows it now: the run may fill it again.
    set_.live.give_back(std::move(before));
}

// Whether the heights shown changed. A terrain of the size shown is copied
// over the old copy, with no allocation; another is copied whole before the
// old copy goes, so that a failure leaves the picture as it was.
bool beView::takeHeights()
{
    const terrainutil::heightfield &hf = *set_.hf;
    if (shaded_ && hf.width() == shown_heights_.width() && hf.height() == shown_heights_.height()) {
        const std::size_t samples = std::size_t(hf.width()) * hf.height();
        if (std::memcmp(hf.data(), shown_heights_.data(), sizeof(float) * samples) == 0)
            return false;
        std::copy_n(hf.data(), samples, shown_heights_.data());
        return true;
    }
    try {
        terrainutil::heightfield copy = hf;
        shown_heights_ = std::move(copy);
    } catch (const std::bad_alloc &) {
        reportShortOfMemory("a copy of the terrain to show");
        return false;
    }
    return true;
}

void beView::paintEvent(QPaintEvent *e)
{
    reshadeIfStale();

    QPainter p(this);
    p.setFont(readout_font());
    const QRect damaged = e->rect();
    if (!picture_.draw(p, damaged, zoom_))
        reportShortOfMemory("the picture of the terrain");

    if (mask_overlay_)
        drawMaskOverlay(p, damaged);

    const QPointF pointer = toView(mouse_x, mouse_y);
    try {
        const QRectF magnifier(pointer.x() - magnifier_half, pointer.y() - magnifier_half, 2 * magnifier_half,
                               2 * magnifier_half);
        const QRectF magnified(mouse_x - magnified_half, mouse_y - magnified_half, 2 * magnified_half,
                               2 * magnified_half);
        picture_.drawMagnified(p, magnifier, magnified);
        if (mask_overlay_ && !mask_image_.isNull())
            p.drawImage(magnifier, mask_image_, magnified);
    } catch (const std::bad_alloc &) {
        reportShortOfMemory("the magnifier");
    }

    const QSize picture = picture_.size();
    const int image_right = int(std::lround((picture.width() - 1) * zoom_));
    const int image_bottom = int(std::lround((picture.height() - 1) * zoom_));
    const QRect view = rect();
    const QBrush margin = mixed_colors();
    p.fillRect(QRect(QPoint(image_right, 0), view.bottomRight()), margin);
    p.fillRect(QRect(QPoint(0, image_bottom), QPoint(image_right, view.bottom())), margin);

    p.setPen(Qt::black);
    const QString height = heightReadout(mouse_x, mouse_y);
    const QString position = positionReadout(mouse_x, mouse_y);
    p.drawText(readoutOrigin(height, pointer + height_readout_offset), height);
    p.drawText(readoutOrigin(position, pointer + position_readout_offset), position);

    p.setCompositionMode(QPainter::RasterOp_NotDestination);
    stroke_pixel_rect(p, around(float(pointer.x()), float(pointer.y()), magnifier_half), Qt::black);
    if (sculpt_mode_)
        drawBrushCircle(p);
}

void beView::mousePressEvent(QMouseEvent *e)
{
    if (sculpt_mode_ && e->button() == Qt::LeftButton) {
        sculptPress(e->position());
        return;
    }
    if (e->button() == Qt::MiddleButton) {
        if (QAbstractScrollArea *area = scroller()) {
            pan_from_ = e->globalPosition().toPoint();
            pan_scroll_ = QPoint(area->horizontalScrollBar()->value(), area->verticalScrollBar()->value());
            setCursor(Qt::ClosedHandCursor);
        }
    }
    const std::uint64_t now = e->timestamp();
    const bool in_series = clicks_ >= 2 && now - last_press_ms_ <= std::uint64_t(QApplication::doubleClickInterval());
    clicks_ = in_series ? clicks_ + 1 : 1;
    last_press_ms_ = now;
    MouseDown(e->position(), e->buttons(), clicks_);
}

void beView::mouseDoubleClickEvent(QMouseEvent *e)
{
    if (sculpt_mode_ && e->button() == Qt::LeftButton)
        return;
    clicks_ = 2;
    last_press_ms_ = e->timestamp();
    MouseDown(e->position(), e->buttons(), clicks_);
}

void beView::mouseMoveEvent(QMouseEvent *e)
{
    if (pan_from_ && (e->buttons() & Qt::MiddleButton))
        pan(e->globalPosition().toPoint());
    MouseMoved(e->position());
    if (!dragging_)
        return;
    // Without the button the release went elsewhere, to a popup or another window.
    if (!(e->buttons() & Qt::LeftButton)) {
        endDrag();
        return;
    }
    const QPointF sample = toTerrain(e->position());
    extendStroke({float(sample.x()), float(sample.y())});
}

void beView::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton)
        endDrag();
    if (e->button() == Qt::MiddleButton && pan_from_) {
        pan_from_.reset();
        unsetCursor();
    }
}

// A dialog, another window or the window closing takes the drag: the
// stroke ends as a release would end it. A stroke dragged in another view
// is that view's to end.
bool beView::event(QEvent *e)
{
    if (e->type() == QEvent::WindowDeactivate || e->type() == QEvent::Hide)
        endDrag();
    if (e->type() == QEvent::Show || e->type() == QEvent::Hide)
        watchRuns(e->type() == QEvent::Show);
    return QWidget::event(e);
}

void beView::endDrag()
{
    if (std::exchange(dragging_, false))
        endStroke();
}

void beView::deliverPoint(QPointF sample)
{
    if (point_capture && capture_kind == capture_point) {
        if (auto *w = dynamic_cast<looper *>(window())) {
            platform::message m(mouse_click_what);
            m.add_point("mouse_click", {float(sample.x()), float(sample.y())});
            w->PostMessage(std::move(m));
        }
    }
}

void beView::MouseDown(QPointF where, Qt::MouseButtons buttons, int clicks)
{
    deliverPoint(toTerrain(where));
    if (buttons & Qt::RightButton)
        centrePaletteOn(where);
    else if ((buttons & Qt::LeftButton) && clicks > 1)
        startRun();
}

void beView::MouseMoved(QPointF where)
{
    const float old_x = mouse_x;
    const float old_y = mouse_y;
    const QPointF sample = toTerrain(where);
    mouse_x = float(sample.x());
    mouse_y = float(sample.y());
    update(overlayArea(mouse_x, mouse_y));
    update(overlayArea(old_x, old_y));
    if (sculpt_mode_) {
        update(brushCircleArea(mouse_x, mouse_y));
        update(brushCircleArea(old_x, old_y));
    }
}

QString beView::heightReadout(float x, float y) const
{
    return "h:" + two_decimals(shown_heights_.heightat(x, y));
}

QString beView::positionReadout(float x, float y) const
{
    return two_decimals(x) + ", " + two_decimals(y);
}

// A read-out that would reach past the view's edge (the pointer in a corner,
// at start-up at 0, 0) is moved inside, whole.
QPointF beView::readoutOrigin(const QString &text, QPointF origin) const
{
    const QFontMetrics metrics(readout_font());
    const double right = std::max(0, width() - metrics.horizontalAdvance(text));
    const double bottom = std::max(metrics.ascent(), height() - metrics.descent());
    return {std::clamp(origin.x(), 0.0, right), std::clamp(origin.y(), double(metrics.ascent()), bottom)};
}

// The text of a long read-out ("1000.00, 1000.00") reaches past the square;
// it is redrawn too, so that no trace of it stays behind.
QRect beView::overlayArea(float x, float y) const
{
    const QFontMetrics metrics(readout_font());
    const QPointF pointer = toView(x, y);
    auto text_area = [&](const QString &text, QPointF offset) {
        const QPointF origin = readoutOrigin(text, pointer + offset);
        return metrics.boundingRect(text).translated(int(origin.x()), int(origin.y())).adjusted(-2, -2, 2, 2);
    };
    return around(float(pointer.x()), float(pointer.y()), overlay_reach) |
           text_area(heightReadout(x, y), height_readout_offset) |
           text_area(positionReadout(x, y), position_readout_offset);
}

QAbstractScrollArea *beView::scroller() const
{
    for (QWidget *w = parentWidget(); w; w = w->parentWidget())
        if (auto *area = qobject_cast<QAbstractScrollArea *>(w))
            return area;
    return nullptr;
}

void beView::pan(QPoint global)
{
    QAbstractScrollArea *area = scroller();
    const QPoint moved = global - *pan_from_;
    area->horizontalScrollBar()->setValue(pan_scroll_.x() - moved.x());
    area->verticalScrollBar()->setValue(pan_scroll_.y() - moved.y());
}

// The terrain sample in the middle of what is shown stays in the middle.
void beView::setZoom(double zoom)
{
    zoom = std::clamp(zoom, min_zoom, max_zoom);
    if (zoom == zoom_)
        return;
    QAbstractScrollArea *area = scroller();
    QPointF centre;
    if (area)
        centre = toTerrain(mapFrom(area->viewport(), QPointF(area->viewport()->rect().center())));
    zoom_ = zoom;
    fitToPicture();
    if (area) {
        const QPointF at = toView(float(centre.x()), float(centre.y()));
        area->horizontalScrollBar()->setValue(int(at.x() - area->viewport()->width() / 2.0));
        area->verticalScrollBar()->setValue(int(at.y() - area->viewport()->height() / 2.0));
    }
    update();
}

void beView::fitToPicture()
{
    const QSize image = QSizeF(QSizeF(picture_.size()) * zoom_).toSize().expandedTo(QSize(1, 1));
    setMinimumSize(image);
    if (QAbstractScrollArea *area = scroller())
        resize(image.expandedTo(area->viewport()->size()));
}

void beView::zoomToFit()
{
    QAbstractScrollArea *area = scroller();
    const QSize space = area ? area->maximumViewportSize() : size();
    const QSize picture = picture_.size();
    setZoom(std::min(double(space.width()) / picture.width(), double(space.height()) / picture.height()));
}

void beView::reportShortOfMemory(const std::string &what)
{
    if (std::exchange(short_of_memory_, true) || !console_)
        return;
    console_->holdDisplay("");
    console_->releaseDisplay("terrain view: not enough memory for " + what + "; the terrain is as it was\n");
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
