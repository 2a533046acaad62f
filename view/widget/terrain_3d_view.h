#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QOpenGLWidget>
#include <QPoint>

#include "platform/geometry.h"
#include "terrain/heightfield.h"
#include "view/gl/orbit_camera.h"
#include "view/gl/terrain_renderer.h"
#include "view/lambert_shader.h"

namespace v_gui
{

// The terrain in 3D in an OpenGL widget. The left button orbits, the middle
// button or Shift with the left pans, the wheel zooms; a click without a
// drag picks the terrain point under the pointer.
class terrain3dView : public QOpenGLWidget
{
  public:
    // `failed` is told, once, why the widget cannot draw; `picked` gets the
    // map point of each click on the terrain.
    terrain3dView(const lambertShader &shader, std::function<void(const std::string &)> failed,
                  std::function<void(platform::point)> picked, QWidget *parent = nullptr);
    ~terrain3dView() override;

    // The heights to show from now on, copied.
    void setHeights(const terrainutil::heightfield &hf);
    void resetView();
    // Multiplies the vertical scale.
    void scaleHeights(float factor);
    void setTiled(bool tiled);

    const orbit_camera &camera() const { return camera_; }
    // The heights shown now, and what the camera sees of them.
    const terrainutil::heightfield &heights() const { return heights_; }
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

  private:
    void releaseRenderer();

    const lambertShader &shader_;
    std::function<void(const std::string &)> failed_;
    std::function<void(platform::point)> picked_;
    std::unique_ptr<terrain_renderer> renderer_;
    QMetaObject::Connection context_going_;
    terrainutil::heightfield heights_;
    // Of the heights; the scale and tiling are the view's own.
    terrain_scene scene_;
    bool heights_stale_ = true;
    orbit_camera camera_;
    float z_scale_ = 1.0f;
    bool tiled_ = false;
    QPoint press_at_, last_at_;
    bool dragged_ = false;
};

} // namespace v_gui
