/*
 * Builds a window around the 3D terrain widget and ties it to the 2D view, which owns the heights,
 * the mask tint and the stroke. A trial context decides at construction whether the widget is made
 * or a page with the reason is shown. Afterwards the view's listeners and the preview timer lead
 * to showHeights, which hands over the current heights and then refreshes the readout. Strokes go
 * the other way, from the widget's hooks into the view. The destructor takes the listeners back.
 */
#include "view/widget/terrain_3d_window.h"

#include <cstdio>
#include <optional>

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QToolBar>
#include <QVBoxLayout>

namespace v_gui
{

namespace
{

// Higher multiplies by 1.25 and Lower by 1 / 1.25 = 0.8, so one undoes the other unless the
// widget's limits cut in.
constexpr float height_step = 1.25f;
constexpr int preview_ms = 100;

// Why no OpenGL 3.3 core context can be had here, if it cannot.
std::optional<std::string> missing_opengl()
{
    // A throwaway context: its format after creation tells what the driver really gave, which can
    // differ from what was asked for.
    QOpenGLContext context;
    QSurfaceFormat format;
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    context.setFormat(format);
    if (!context.create())
        return "no OpenGL context can be made on this display";
    const auto [major, minor] = context.format().version();
    // Pairs compare the major number first, so 3.2 is refused while 4.0 passes although its minor
    // number is below 3.
    if (std::make_pair(major, minor) < std::make_pair(3, 3))
        return "OpenGL 3.3 is needed, the driver offers " + std::to_string(major) + "." + std::to_string(minor);
    return std::nullopt;
}

QString point_text(platform::point p, float h)
{
    char text[96];
    std::snprintf(text, sizeof text, "%.2f, %.2f  h:%.2f", double(p.x), double(p.y), double(h));
    return QString::fromLatin1(text);
}

constexpr const char *no_point_text = "Click the terrain for a point.";

} // namespace

terrain3dWindow::terrain3dWindow(beView &view, QWidget *parent) : QWidget(parent, Qt::Window), view_(view)
{
    setWindowTitle(terrain_3d_window_name);
    setObjectName(terrain_3d_window_name);
    resize(960, 600);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *tools = new QToolBar(this);
    layout->addWidget(tools);
    pages_ = new QStackedWidget(this);
    layout->addWidget(pages_, 1);
    reason_ = new QLabel(this);
    reason_->setAlignment(Qt::AlignCenter);
    reason_->setWordWrap(true);
    // The first page of a stack becomes the current one, so the reason page shows unless the
    // terrain page replaces it below.
    pages_->addWidget(reason_);
    readout_ = new QLabel(no_point_text, this);
    layout->addWidget(readout_);

    reset_action = tools->addAction("Reset View");
    reset_action->setShortcut(QKeySequence(Qt::Key_R));
    higher_action = tools->addAction("Higher");
    // Equal lets the plus key work without Shift on layouts where both share a key.
    higher_action->setShortcuts(
        {QKeySequence(Qt::Key_Plus), QKeySequence(Qt::Key_Equal), QKeySequence(Qt::Key_PageUp)});
    lower_action = tools->addAction("Lower");
    lower_action->setShortcuts({QKeySequence(Qt::Key_Minus), QKeySequence(Qt::Key_PageDown)});
    tile_action = tools->addAction("Tile 2×2");
    tile_action->setShortcut(QKeySequence(Qt::Key_T));
    tile_action->setCheckable(true);
    for (QAction *a : {reset_action, higher_action, lower_action, tile_action})
        a->setShortcutContext(Qt::WindowShortcut);

    // terrain_ stays null on this path, so the actions that would use it are turned off and no
    // listener, hook or timer is connected.
    if (const auto why = missing_opengl()) {
        showReason(*why);
        for (QAction *a : {reset_action, higher_action, lower_action, tile_action})
            a->setEnabled(false);
    } else {
        // The failure callback can run after construction, when Qt initialises the widget's
        // context, and then swaps the page.
        terrain_ = new terrain3dView(
            view_.workingSet().shader, view_.picturedHeights(), [this](const std::string &why) { showReason(why); },
            [this](platform::point p) { picked(p); }, this);
        pages_->addWidget(terrain_);
        pages_->setCurrentWidget(terrain_);
        connect(reset_action, &QAction::triggered, terrain_, &terrain3dView::resetView);
        connect(higher_action, &QAction::triggered, terrain_, [this] { terrain_->scaleHeights(height_step); });
        connect(lower_action, &QAction::triggered, terrain_, [this] { terrain_->scaleHeights(1.0f / height_step); });
        connect(tile_action, &QAction::toggled, terrain_, &terrain3dView::setTiled);
        // The terrain view shows the copies runs publish too.
        view_.setShadedListener([this] { showHeights(); });
        view_.setMaskListener([this] { terrain_->setTint(view_.maskTint()); });
        // The listener tells of later changes only, so the tint that already exists is fetched
        // once here.
        terrain_->setTint(view_.maskTint());
        // The stroke paints the 2D view's preview; this view shows it as it
        // grows, a few times a second, as drawing the whole map anew costs.
        preview_timer_.setSingleShot(true);
        preview_timer_.setInterval(preview_ms);
        connect(&preview_timer_, &QTimer::timeout, this, [this] { showHeights(); });
        // A running timer is left alone: restarting it on each move would put the redraw off for
        // as long as the pointer keeps moving. Moves at 0, 30 and 60 ms thus share one redraw at
        // about 100 ms.
        auto show_preview = [this] {
            if (!preview_timer_.isActive())
                preview_timer_.start();
        };
        terrain_->setSculptHooks({[this] { return view_.sculptMode(); },
                                  [this] {
                                      // Stays zero if the property cannot be read, and the 3D
                                      // widget draws no ring for zero.
                                      float radius = 0.0f;
                                      view_.workingSet().brush.get_float_property("radius", &radius);
                                      return radius;
                                  },
                                  [this, show_preview](platform::point p) {
                                      view_.beginStroke(p);
                                      show_preview();
                                  },
                                  [this, show_preview](platform::point p) {
                                      view_.extendStroke(p);
                                      show_preview();
                                  },
                                  [this] { view_.endStroke(); }});
    }
}

terrain3dWindow::~terrain3dWindow()
{
    // The listeners capture this window, and the view is only referenced here, so they must be
    // gone before the window is. Clearing them is done even where none were set.
    view_.watchGrowth(false);
    view_.setShadedListener(nullptr);
    view_.setMaskListener(nullptr);
}

void terrain3dWindow::showEvent(QShowEvent *e)
{
    // Growth is watched only between showing and hiding, so a hidden window does not ask for a
    // run's copies.
    view_.watchGrowth(true);
    QWidget::showEvent(e);
}

void terrain3dWindow::hideEvent(QHideEvent *e)
{
    view_.watchGrowth(false);
    QWidget::hideEvent(e);
}

void terrain3dWindow::showReason(const std::string &why)
{
    reason_->setText(QString::fromStdString("No 3D view: " + why));
    // A failure reported by the widget itself changes only the page; terrain_ stays set.
    pages_->setCurrentWidget(reason_);
}

void terrain3dWindow::picked(platform::point p)
{
    picked_ = p;
    showPicked();
    // Comes last, so the readout already shows the point when the view passes it on.
    view_.deliverPoint(QPointF(p.x, p.y));
}

void terrain3dWindow::showHeights()
{
    // Called even when the heights are the same object as before, since this call is what marks
    // them for upload. It comes before showPicked, which reads the heights back from the widget.
    terrain_->setHeights(view_.picturedHeights());
    showPicked();
}

// The point's height on the terrain shown now; a terrain it lies beyond
// (a smaller one made or opened since) no longer has it.
void terrain3dWindow::showPicked()
{
    const terrainutil::heightfield &hf = terrain_->heights();
    // On a terrain 512 wide, 511.9 stays and 512 goes. The point is forgotten for good: a larger
    // terrain later does not bring it back.
    if (picked_ && (picked_->x >= float(hf.width()) || picked_->y >= float(hf.height())))
        picked_.reset();
    readout_->setText(picked_ ? point_text(*picked_, hf.heightat(picked_->x, picked_->y)) : no_point_text);
}

} // namespace v_gui
