#include <algorithm>
#include <cmath>
#include <mutex>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPainter>

#include "script/engine.h"
#include "view/widget/be_view.h"
#include "view/widget/pixel_rect.h"

// The terrain view's sculpt mode. Positions go through toTerrain, so the
// zoom applies; the 3D view hands its picked terrain points to the same
// stroke.
namespace v_gui
{

// Turned off mid-drag, the stroke painted so far is kept.
void beView::setSculptMode(bool on)
{
    if (!on)
        endStroke();
    sculpt_mode_ = on;
    update();
}

void beView::sculptPress(QPointF where)
{
    MouseMoved(where);
    const QPointF sample = toTerrain(where);
    beginStroke({float(sample.x()), float(sample.y())});
    dragging_ = true;
}

void beView::beginStroke(platform::point sample)
{
    // A press with a stroke still held: its release went elsewhere.
    endStroke();
    // The preview paints on the terrain as last shaded, not on a run's copy.
    if (std::unique_ptr<terrainutil::heightfield> copy = std::move(live_copy_)) {
        picture_.showQuietly(shown_heights_);
        update();
        if (shaded_listener_)
            shaded_listener_();
        set_.live.give_back(std::move(copy));
    }
    // The mask is read under the engine's lock; while a line holds it, the
    // preview goes unmasked rather than wait.
    {
        std::unique_lock engine(terrainscript::scriptengine()->lock, std::try_to_lock);
        stroke_.emplace(set_.brush, sample, shown_heights_, engine.owns_lock() ? &set_.mask : nullptr);
    }
    reshadeSamples(stroke_->changed());
    QCoreApplication::instance()->installEventFilter(this);
}

void beView::extendStroke(platform::point sample)
{
    if (!stroke_)
        return;
    if (const auto changed = stroke_->extend(sample))
        reshadeSamples(*changed);
}

// The preview is only shown: the heights change when the line runs, and the
// view shades them again from the terrain then, not before, so the stroke
// never blinks out meanwhile. The stroke goes before the line is handed on,
// so that nothing the sink does can end it twice.
bool beView::endStroke()
{
    if (!stroke_)
        return false;
    const std::string line = stroke_->line();
    if (line.empty() || !stroke_sink_) {
        cancelStroke();
        return false;
    }
    dropStroke();
    // Whatever an earlier line left is looked at once this one has run.
    preview_stale_ = false;
    stroke_sink_(line);
    return true;
}

void beView::cancelStroke()
{
    if (!stroke_)
        return;
    dropStroke();
    preview_stale_ = true;
    reshadeIfStale();
}

void beView::dropStroke()
{
    QCoreApplication::instance()->removeEventFilter(this);
    stroke_.reset();
}

void beView::showTerrainOverPreview()
{
    queue_.post([this] {
        preview_stale_ = true;
        reshadeIfStale();
    });
}

// Esc is the drag's while it lasts: taken before any shortcut sees it.
// Keys go to widgets; the events of other objects are not looked at, since
// the GUI queues' wake-ups are made on other threads (see gui_queue.h).
bool beView::eventFilter(QObject *watched, QEvent *e)
{
    if (!watched->isWidgetType())
        return QWidget::eventFilter(watched, e);
    if (e->type() == QEvent::ShortcutOverride || e->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(e);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            if (e->type() == QEvent::KeyPress)
                cancelStroke();
            e->accept();
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

// Only the pixels whose shading reads the changed samples, cut at the edges
// the stroke crosses.
void beView::reshadeSamples(const platform::rect &samples)
{
    if (samples.right < samples.left)
        return;
    const auto whole = [](float v) { return std::int64_t(std::floor(v)); };
    try {
        for (const sample_rect &piece : picture_.samplesChanged(
                 {whole(samples.left), whole(samples.top), whole(samples.right), whole(samples.bottom)}))
            update(QRectF(toView(float(piece.left), float(piece.top)),
                          toView(float(piece.right + 1), float(piece.bottom + 1)))
                       .toAlignedRect());
    } catch (const std::bad_alloc &) {
        reportShortOfMemory("the picture of the stroke");
    }
}

QRect beView::brushCircleArea(float x, float y)
{
    float radius = 0.0f;
    set_.brush.get_float_property("radius", &radius);
    const double r = std::clamp(double(radius), 0.0, 4096.0) * zoom_ + 2.0;
    const QPointF c = toView(x, y);
    return QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r).toAlignedRect();
}

void beView::drawBrushCircle(QPainter &p)
{
    float radius = 0.0f;
    set_.brush.get_float_property("radius", &radius);
    if (!(radius > 0.0f))
        return;
    const double r = std::min(double(radius), 4096.0) * zoom_;
    p.setCompositionMode(QPainter::RasterOp_NotDestination);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(toView(mouse_x, mouse_y), r, r);
}

} // namespace v_gui
