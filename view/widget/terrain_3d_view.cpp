/*
 * Draws a height field through an OpenGL renderer and turns mouse input into camera moves, picks
 * or brush strokes. Setters store state, mark heights or tint stale and ask for a repaint; paintGL
 * then uploads what is stale, so GL work stays where the context is current. Pointer positions
 * become map points through scene(), the camera matrices and a ray. A sculpting drag runs through
 * the hooks as begin, extend and end, with stroking_ and painting_drag_ tracking the stroke and
 * the held button separately.
 */
#include "view/widget/terrain_3d_view.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <QMouseEvent>
#include <QOpenGLContext>
#include <QWheelEvent>

#include "view/gl/terrain_pick.h"

namespace v_gui
{

namespace
{

// A drag of 100 pixels turns the camera by 30 degrees.
constexpr float degrees_per_pixel = 0.3f;
constexpr int click_slack = 3;
constexpr float min_distance = 0.05f;
constexpr float max_distance = 8.0f;
constexpr float min_elevation = 2.0f;

} // namespace

terrain3dView::terrain3dView(const lambertShader &shader, const terrainutil::heightfield &heights,
                             std::function<void(const std::string &)> failed,
                             std::function<void(platform::point)> picked, QWidget *parent)
    : QOpenGLWidget(parent), shader_(shader), failed_(std::move(failed)), picked_(std::move(picked)), heights_(&heights)
{
    QSurfaceFormat format;
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    format.setDepthBufferSize(24);
    setFormat(format);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(320, 240);
    // Moves without a button must arrive too, so that the brush ring can follow the pointer.
    setMouseTracking(true);
}

terrain3dView::~terrain3dView()
{
    // QOpenGLWidget's own destructor destroys the context: no call back here then.
    disconnect(context_going_);
    releaseRenderer();
}

// The renderer's objects belong to the widget's context: they go with it current.
void terrain3dView::releaseRenderer()
{
    if (!renderer_)
        return;
    makeCurrent();
    renderer_.reset();
    doneCurrent();
}

void terrain3dView::initializeGL()
{
    // Qt can initialise the widget again with a new context, so the link to the earlier one is
    // dropped first.
    disconnect(context_going_);
    context_going_ = connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, &terrain3dView::releaseRenderer);
    try {
        renderer_ = std::make_unique<terrain_renderer>(shader_);
        // A new renderer has no heights yet; the next paintGL uploads them, and the tint after
        // them.
        heights_stale_ = true;
    } catch (const gl_unavailable &e) {
        // renderer_ is still null here, so paintGL returns without drawing.
        failed_(e.what());
    }
}

void terrain3dView::paintGL()
{
    if (!renderer_)
        return;
    if (heights_stale_) {
        renderer_->set_heights(*heights_);
        heights_stale_ = false;
        // Whether the tint fits depends on the size of the heights, so it is checked again.
        tint_stale_ = true;
    }
    if (tint_stale_) {
        // set_tint gets a bare pointer and no size, so an image of another size must not reach it.
        // A null image measures 0 by 0 and so also ends up as no tint.
        const bool fits = tint_.width() == int(heights_->width()) && tint_.height() == int(heights_->height());
        renderer_->set_tint(fits ? reinterpret_cast<const std::uint32_t *>(tint_.constBits()) : nullptr);
        tint_stale_ = false;
    }
    renderer_->set_z_scale(z_scale_);
    renderer_->set_tiled(tiled_);
    float radius = 0.0f;
    if (ring_at_ && sculpting() && sculpt_.radius)
        radius = sculpt_.radius();
    renderer_->set_brush_ring(radius > 0.0f ? std::optional<brush_ring>({ring_at_->x, ring_at_->y, radius})
                                            : std::nullopt);
    // Widget sizes are in logical pixels, the framebuffer in device pixels: at a ratio of 1.5, a
    // width of 800 draws as 1200.
    const qreal ratio = devicePixelRatio();
    renderer_->draw(camera_, int(width() * ratio), int(height() * ratio));
}

void terrain3dView::setHeights(const terrainutil::heightfield &hf)
{
    heights_ = &hf;
    // The cached scene was derived from the previous heights; scene() works it out again when next
    // asked.
    scene_.reset();
    heights_stale_ = true;
    update();
}

void terrain3dView::setTint(const QImage &tint)
{
    // At four bytes a pixel the rows have no padding, so paintGL can hand over the bits as one run
    // of 32-bit values.
    tint_ = tint.isNull() ? QImage() : tint.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    tint_stale_ = true;
    update();
}

void terrain3dView::resetView()
{
    camera_ = orbit_camera{};
    z_scale_ = 1.0f;
    update();
}

void terrain3dView::scaleHeights(float factor)
{
    z_scale_ = std::clamp(z_scale_ * factor, 0.05f, 50.0f);
    update();
}

void terrain3dView::setTiled(bool tiled)
{
    tiled_ = tiled;
    update();
}

terrain_scene terrain3dView::scene() const
{
    // Worked out on first use, so that a run's copy is swapped in at once and
    // the one it replaces goes straight back to the run.
    if (!scene_)
        scene_ = scene_of(*heights_, z_scale_, tiled_);
    // The cache may date from another scale or tiling, so the copy gets the current ones. That is
    // why scaleHeights, resetView and setTiled can leave scene_ alone.
    terrain_scene s = *scene_;
    s.z_scale = z_scale_;
    s.tiled = tiled_;
    return s;
}

std::optional<platform::point> terrain3dView::pointAt(QPointF where) const
{
    const terrain_scene s = scene();
    const camera_view view = camera_matrices(camera_, s, float(width()) / float(std::max(height(), 1)));
    return pick_terrain(*heights_, s, pixel_ray(view, float(where.x()), float(where.y()), width(), height()));
}

void terrain3dView::moveRing(QPointF where)
{
    ring_at_ = pointAt(where);
    update();
}

void terrain3dView::mousePressEvent(QMouseEvent *e)
{
    press_at_ = last_at_ = e->position().toPoint();
    dragged_ = false;
    if (sculpting() && e->button() == Qt::LeftButton && !(e->modifiers() & Qt::ShiftModifier)) {
        moveRing(e->position());
        // A press that misses the terrain starts no stroke, and the drag orbits as usual.
        if (ring_at_) {
            stroking_ = painting_drag_ = true;
            sculpt_.begin(*ring_at_);
        }
    }
}

void terrain3dView::mouseMoveEvent(QMouseEvent *e)
{
    if (sculpting())
        moveRing(e->position());
    // Without the button the release went elsewhere.
    if (painting_drag_ && !(e->buttons() & Qt::LeftButton))
        endDrag();
    // A drag that painted never orbits, not even once its stroke was cut short.
    if (painting_drag_) {
        // Off the terrain there is no point to add; the stroke stays open and goes on when the
        // pointer returns.
        if (stroking_ && ring_at_)
            sculpt_.extend(*ring_at_);
        return;
    }
    const QPoint at = e->position().toPoint();
    const QPoint delta = at - last_at_;
    last_at_ = at;
    // The distance is |dx| + |dy| from the press: (2, 1) still counts as a click, (2, 2) is a
    // drag. Once set, the flag holds until the next press, even if the pointer comes back.
    if ((at - press_at_).manhattanLength() > click_slack)
        dragged_ = true;
    const bool pan =
        (e->buttons() & Qt::MiddleButton) || ((e->buttons() & Qt::LeftButton) && (e->modifiers() & Qt::ShiftModifier));
    if (pan) {
        // Along the ground, as far as the pointer moves across the shown area.
        const terrain_scene s = scene();
        // With distance 2, 1024 samples across, one tile and a height of 512, a pixel is worth 4
        // samples.
        const float samples_per_pixel = camera_.distance * float(s.width * s.tiles()) / float(std::max(height(), 1));
        const float azimuth = camera_.azimuth_degrees * 3.14159265f / 180.0f;
        // At azimuth 0 right is (1, 0) and ahead is (0, -1), so at 4 samples a pixel a drag of 10
        // pixels to the right lowers pan_x by 40, and one of 10 down lowers pan_y by 40.
        const float right_x = std::cos(azimuth), right_y = -std::sin(azimuth);
        const float ahead_x = -std::sin(azimuth), ahead_y = -std::cos(azimuth);
        camera_.pan_x -= samples_per_pixel * (float(delta.x()) * right_x - float(delta.y()) * ahead_x);
        camera_.pan_y -= samples_per_pixel * (float(delta.x()) * right_y - float(delta.y()) * ahead_y);
    } else if (e->buttons() & Qt::LeftButton) {
        camera_.azimuth_degrees = std::fmod(camera_.azimuth_degrees - degrees_per_pixel * float(delta.x()), 360.0f);
        camera_.elevation_degrees = std::clamp(camera_.elevation_degrees + degrees_per_pixel * float(delta.y()),
                                               min_elevation, max_elevation_degrees);
    } else {
        return;
    }
    update();
}

void terrain3dView::mouseReleaseEvent(QMouseEvent *e)
{
    // Returning here keeps the release that ends a stroke from also picking a point.
    if (painting_drag_ && e->button() == Qt::LeftButton) {
        endDrag();
        return;
    }
    if (e->button() != Qt::LeftButton || dragged_ || (e->modifiers() & Qt::ShiftModifier))
        return;
    if (const auto point = pointAt(e->position()))
        picked_(*point);
}

void terrain3dView::leaveEvent(QEvent *e)
{
    QOpenGLWidget::leaveEvent(e);
    ring_at_.reset();
    update();
}

// A window closed or deactivated under a drag still ends its stroke as a line.
void terrain3dView::hideEvent(QHideEvent *e)
{
    QOpenGLWidget::hideEvent(e);
    endDrag();
}

bool terrain3dView::event(QEvent *e)
{
    // Only the stroke ends. painting_drag_ stays set, so moves with the button still down do not
    // start to orbit.
    if (e->type() == QEvent::WindowDeactivate)
        endStroke();
    return QOpenGLWidget::event(e);
}

void terrain3dView::endStroke()
{
    // The flag is cleared before the hook runs, so release, hiding and deactivation in a row end a
    // stroke once.
    if (std::exchange(stroking_, false))
        sculpt_.end();
}

void terrain3dView::endDrag()
{
    painting_drag_ = false;
    endStroke();
}

void terrain3dView::wheelEvent(QWheelEvent *e)
{
    // Qt reports 120 for a usual wheel notch; one notch forward takes a distance of 2 to 1.8.
    const float steps = float(e->angleDelta().y()) / 120.0f;
    camera_.distance = std::clamp(camera_.distance * std::pow(0.9f, steps), min_distance, max_distance);
    update();
}

} // namespace v_gui
