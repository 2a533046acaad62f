#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <string>

#include <QAbstractScrollArea>

#include <QImage>
#include <QTimer>
#include <QWidget>

#include "platform/thread.h"
#include "script/script_object.h"
#include "terrain/heightfield.h"
#include "view/console_port.h"
#include "view/point_capture_target.h"
#include "view/widget/gui_queue.h"
#include "view/widget/sculpt_stroke.h"
#include "view/widget/view_picture.h"
#include "workspace/working_set.h"

namespace v_gui
{

// The terrain view: the shaded terrain, a widget of the terrain's size at the
// zoom inside its scroll area, with a 4x magnifier and height and
// position read-outs that follow the pointer. A double click runs the current
// tool on a thread of its own, a right click calls up the tool palette, and a
// click completes a waiting getmousepoint request. Its constructor builds the
// working set, registering the view itself as "bitmap-editor-view".
class beView : public QWidget, public terrainscript::script_object, public point_capture_target
{
  public:
    explicit beView(QWidget *parent = nullptr);
    // Waits for the runs it started.
    ~beView() override;

    void properties_changed() override {}
    void apply() override {}

    // The engine's thread.
    void arm_point_capture(std::int32_t kind) override;
    void disarm_point_capture() override;
    void refresh_view() override;

    // Any thread: once nothing writes the heights any more, the view shows
    // them. Whatever ends a change of the terrain calls it; a look that finds
    // the engine busy is repeated by the next call, made when that work ends.
    // Meanwhile, while it is shown, the view shows the copies runs publish
    // as they go and as each ends: a script's runs one by one.
    void showCurrentTerrain();
    // Any thread, once a stroke's line has run: as showCurrentTerrain, and a
    // preview the terrain did not take (the line refused or cancelled) goes.
    void showTerrainOverPreview();

    // The picture's scale: screen pixels per terrain sample. The pointer's
    // position, the read-outs and picked points stay in terrain samples.
    double zoom() const { return zoom_; }
    void setZoom(double zoom);
    void zoomIn() { setZoom(zoom_ * zoom_step); }
    void zoomOut() { setZoom(zoom_ / zoom_step); }
    // The whole image in the space the view is given.
    void zoomToFit();
    static constexpr double zoom_step = 2.0;
    static constexpr double min_zoom = 1.0 / 16;
    static constexpr double max_zoom = 16.0;

    // Where runs report; the window sets it once, before any run.
    void setConsole(console_port *console) { console_ = console; }
    // Blocks until every run started here has finished.
    void waitForRuns();
    // What the view shows and its tools run on.
    working_set &workingSet() { return set_; }
    // The heights as last shaded, the heights the picture shows (a run's
    // copy while the run goes on, else those), and who is told on the GUI
    // thread each time the picture changes (one listener; null for none).
    const terrainutil::heightfield &shownHeights() const { return shown_heights_; }
    const terrainutil::heightfield &picturedHeights() const { return live_copy_ ? *live_copy_ : shown_heights_; }
    // Runs publish copies between their iterations too while this is on (the
    // 3D view is open); otherwise only as each run ends.
    void watchGrowth(bool on) { set_.live.set_only_run_ends(!on); }
    void setShadedListener(std::function<void()> listener) { shaded_listener_ = std::move(listener); }
    // A click on terrain sample `sample` for a waiting getmousepoint.
    void deliverPoint(QPointF sample);

    // Sculpt mode: a left-button drag paints with the brush and sends the
    // finished stroke as one stroke line; the brush shows as a circle.
    void setSculptMode(bool on);
    bool sculptMode() const { return sculpt_mode_; }
    // A stroke at terrain samples, painted on the shown heights as it goes,
    // from this view or another that shows the terrain: the end hands it to
    // the stroke sink as one stroke line, at once, and says whether it did.
    // Every interruption of the drag ends the stroke that way: sculpt mode
    // turned off, the window deactivated, a release that went elsewhere, a
    // new press. Esc during the drag cancels it instead: no line, and the
    // picture shows the terrain again.
    void beginStroke(platform::point sample);
    void extendStroke(platform::point sample);
    bool endStroke();
    void cancelStroke();
    bool stroking() const { return stroke_.has_value(); }
    // Who enters a finished stroke's line; the window sets it once.
    void setStrokeSink(std::function<void(const std::string &)> sink) { stroke_sink_ = std::move(sink); }
    // View → Mask Overlay: the samples the mask holds out of every run, tinted.
    void setMaskOverlay(bool on);
    bool maskOverlay() const { return mask_overlay_; }
    // The overlay's tint, one pixel per sample, while it is on (null when
    // off), and who is told on the GUI thread each time it changes.
    QImage maskTint() const { return mask_overlay_ ? mask_image_ : QImage(); }
    void setMaskListener(std::function<void()> listener) { mask_listener_ = std::move(listener); }

    std::atomic<bool> point_capture{false};
    std::atomic<std::int32_t> capture_kind{0};
    float mouse_x = 0.0f;
    float mouse_y = 0.0f;

  protected:
    void paintEvent(QPaintEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    bool event(QEvent *e) override;
    // Esc anywhere in the application while a stroke is dragged.
    bool eventFilter(QObject *watched, QEvent *e) override;

  private:
    struct run {
        std::atomic<bool> finished{false};
        std::unique_ptr<platform::named_thread> thread;
    };

    void reshadeIfStale();
    void showLiveCopy();
    void watchRuns(bool watch);
    bool takeHeights();
    void MouseDown(QPointF where, Qt::MouseButtons buttons, int clicks);
    void MouseMoved(QPointF where);
    QString heightReadout(float x, float y) const;
    QString positionReadout(float x, float y) const;
    QRect overlayArea(float x, float y) const;
    QPointF toTerrain(QPointF where) const { return where / zoom_; }
    QPointF toView(float x, float y) const { return QPointF(x, y) * zoom_; }
    QPointF readoutOrigin(const QString &text, QPointF offset) const;
    QAbstractScrollArea *scroller() const;
    // The widget's size: the picture's at the zoom, at least the viewport's.
    void fitToPicture();
    void reportShortOfMemory(const std::string &what);
    void pan(QPoint global);
    void centrePaletteOn(QPointF where);
    void sculptPress(QPointF where);
    void dropStroke();
    // Ends the stroke if this view's own drag paints it.
    void endDrag();
    void reshadeSamples(const platform::rect &samples);
    QRect brushCircleArea(float x, float y);
    void drawBrushCircle(QPainter &p);
    void refreshMaskOverlay();
    void drawMaskOverlay(QPainter &p, const QRect &damaged);
    void startRun();
    void reapFinishedRuns();

    working_set set_;
    // The heights as last shaded; the read-out reads these, never the live
    // heights a run may be writing.
    terrainutil::heightfield shown_heights_;
    bool shaded_ = false;
    view_picture picture_;
    // Said once until the view can show everything again.
    bool short_of_memory_ = false;
    std::function<void()> shaded_listener_;
    console_port *console_ = nullptr;
    std::list<run> runs_;
    gui_queue queue_;
    double zoom_ = 1.0;
    // Where a middle-button drag grabbed the picture, on the screen, and the
    // scroll position then.
    std::optional<QPoint> pan_from_;
    QPoint pan_scroll_;
    int clicks_ = 0;
    std::uint64_t last_press_ms_ = 0;
    bool sculpt_mode_ = false;
    bool mask_overlay_ = false;
    QImage mask_image_;
    std::function<void()> mask_listener_;
    // What mask_image_ shows: the mask's revision and the heights' serial.
    std::uint64_t mask_shown_revision_ = ~std::uint64_t(0);
    std::uint64_t heights_serial_ = 0, mask_shown_serial_ = 0;
    // While a stroke is held the shown heights are its preview: no reshade
    // takes them over, and once it has gone they are compared with the
    // terrain, changed or not; so are a run's copy once the change ends.
    std::optional<sculpt_stroke> stroke_;
    bool preview_stale_ = false;
    // The run's copy the picture shows, until the next or the change's end.
    std::unique_ptr<terrainutil::heightfield> live_copy_;
    QTimer live_timer_;
    // A left-button drag in sculpt mode that began here has not ended.
    bool dragging_ = false;
    std::function<void(const std::string &)> stroke_sink_;
};

} // namespace v_gui
