#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QImage>
#include <QOpenGLWidget>
#include <QPoint>

#include "platform/geometry.h"
#include "terrain/heightfield.h"
#include "view/gl/orbit_camera.h"
#include "view/gl/terrain_renderer.h"
#include "view/lambert_shader.h"

namespace v_gui
{

// What a drag on the terrain paints through while `active` says sculpt mode
// is on: the terrain points under the pointer, and the brush's radius for
// the ring shown under it.
struct sculpt_hooks {
    std::function<bool()> active;
    std::function<float()> radius;
    std::function<void(platform::point)> begin, extend;
    std::function<void()> end;
};

// The terrain in 3D in an OpenGL widget. The left button orbits, the middle
// button or Shift with the left pans, the wheel zooms; a click without a
// drag picks the terrain point under the pointer. In sculpt mode a left
// drag that starts on the terrain paints instead.
class terrain3dView : public QOpenGLWidget
{
  public:
    // Shows `heights` (see setHeights); `failed` is told, once, why the
    // widget cannot draw; `picked` gets the map point of each click on the
    // terrain.
    terrain3dView(const lambertShader &shader, const terrainutil::heightfield &heights,
                  std::function<void(const std::string &)> failed, std::function<void(platform::point)> picked,
                  QWidget *parent = nullptr);
    ~terrain3dView() override;

    // Shows `hf` without a copy: the terrain view's heights, a run's copy
    // among them, which stay alive until the next call and change only on
    // the GUI thread, each change followed by this call again.
    void setHeights(const terrainutil::heightfield &hf);
    void resetView();
    // Multiplies the vertical scale.
    void scaleHeights(float factor);
    void setTiled(bool tiled);
    // Premultiplied ARGB, one pixel per sample of the heights, laid over the
    // ground; a null image for none.
    void setTint(const QImage &tint);
    void setSculptHooks(sculpt_hooks hooks) { sculpt_ = std::move(hooks); }

    const orbit_camera &camera() const { return camera_; }
    // The heights shown now, and what the camera sees of them.
    const terrainutil::heightfield &heights() const { return *heights_; }
    terrain_scene scene() const;
    float zScale() const { return z_scale_; }
    bool tiled() const { return tiled_; }
    // The map point under widget position `where`, if the terrain is there.
    std::optional<platform::point> pointAt(QPointF where) const;

  protected:
    void initializeGL() override;
    void paintGL() override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;
    void leaveEvent(QEvent *e) override;
    void hideEvent(QHideEvent *e) override;
    bool event(QEvent *e) override;

  private:
    // The stroke ends as a release would end it; the drag, till its release.
    void endStroke();
    void endDrag();
    void releaseRenderer();
    bool sculpting() const { return sculpt_.active && sculpt_.active(); }
    // The brush's ring follows the pointer over the terrain.
    void moveRing(QPointF where);

    const lambertShader &shader_;
    std::function<void(const std::string &)> failed_;
    std::function<void(platform::point)> picked_;
    std::unique_ptr<terrain_renderer> renderer_;
    QMetaObject::Connection context_going_;
    // What is shown: the terrain view's heights.
    const terrainutil::heightfield *heights_;
    // Of the heights; the scale and tiling are the view's own.
    mutable std::optional<terrain_scene> scene_;
    bool heights_stale_ = true;
    QImage tint_;
    bool tint_stale_ = true;
    sculpt_hooks sculpt_;
    std::optional<platform::point> ring_at_;
    bool stroking_ = false;
    // A left drag that began painting and whose button is still down.
    bool painting_drag_ = false;
    orbit_camera camera_;
    float z_scale_ = 1.0f;
    bool tiled_ = false;
    QPoint press_at_, last_at_;
    bool dragged_ = false;
};

} // namespace v_gui
