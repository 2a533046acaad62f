#pragma once

#include <optional>

#include <QAction>
#include <QLabel>
#include <QStackedWidget>
#include <QTimer>
#include <QWidget>

#include "view/widget/be_view.h"
#include "view/widget/terrain_3d_view.h"

namespace v_gui
{

inline constexpr const char *terrain_3d_window_name = "3d-view";

// The window "3d-view": the terrain of `view` in 3D, following every change
// once it ends and, while it is open, the copies a run publishes as it goes.
// A click on the terrain shows the point, and its height as the terrain
// changes, and hands it to a waiting getmousepoint as a click in the terrain
// view would. Without OpenGL it
// shows why instead of a picture.
class terrain3dWindow : public QWidget
{
  public:
    explicit terrain3dWindow(beView &view, QWidget *parent = nullptr);
    ~terrain3dWindow() override;

    // Null when there is no OpenGL; then `reason` says why.
    terrain3dView *terrain() const { return terrain_; }
    QLabel *reason() const { return reason_; }
    QLabel *readout() const { return readout_; }
    QAction *reset_action;
    QAction *higher_action;
    QAction *lower_action;
    QAction *tile_action;

  protected:
    void showEvent(QShowEvent *e) override;
    void hideEvent(QHideEvent *e) override;

  private:
    void showReason(const std::string &why);
    void picked(platform::point p);
    void showHeights();
    void showPicked();

    beView &view_;
    QStackedWidget *pages_;
    terrain3dView *terrain_ = nullptr;
    QLabel *reason_;
    QLabel *readout_;
    QTimer preview_timer_;
    std::optional<platform::point> picked_;
};

} // namespace v_gui
