#include "shell/be_window.h"

#include <filesystem>

#include <QApplication>
#include <QCloseEvent>
#include <QMenuBar>
#include <QScrollArea>
#include <QVBoxLayout>

#include "terrain/heightfield.h"
#include "terrain/heightmap_file.h"
#include "view/widget/be_rect.h"

namespace v_gui
{

namespace
{

constexpr const char *banner = "vellacor, an interactive landscape editor\n\n";
// The console's height: 76 rows of text area, the inclusive 0 to 75.
constexpr int console_height = 76;
// Space between the console and the terrain view.
constexpr int pane_gap = 3;

} // namespace

beWindow::beWindow(platform::rect frame, const char *title)
{
    setWindowTitle(title);

    auto *panes = new QWidget(this);
    auto *layout = new QVBoxLayout(panes);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(pane_gap);

    console = new cmndLine(*scripts_, panes);
    console->setFixedHeight(console_height + 2 * console->frameWidth());
    layout->addWidget(console);

    auto *scroller = new QScrollArea(panes);
    scroller->setObjectName("scroller-bmped");
    view = new beView;
    view->setConsole(console);
    scroller->setWidget(view);
    scroller->setWidgetResizable(true);
    layout->addWidget(scroller, 1);
    setCentralWidget(panes);

    open_panel = new QFileDialog(this, "Open heightmap");
    open_panel->setAcceptMode(QFileDialog::AcceptOpen);
    open_panel->setFileMode(QFileDialog::ExistingFile);
    connect(open_panel, &QFileDialog::fileSelected, this, [this](const QString &file) {
        platform::message m(open_what);
        m.add_string("refs", file.toStdString());
        PostMessage(std::move(m));
    });
    save_panel = new QFileDialog(this, "Save heightmap");
    save_panel->setAcceptMode(QFileDialog::AcceptSave);
    save_panel->setFileMode(QFileDialog::AnyFile);
    connect(save_panel, &QFileDialog::fileSelected, this, [this](const QString &file) {
        const std::filesystem::path path(file.toStdString());
        platform::message m(save_what);
        m.add_string("directory", path.parent_path().string());
        m.add_string("name", path.filename().string());
        PostMessage(std::move(m));
    });

    buildMenus();
    const QRect client = pixel_rect(frame);
    setGeometry(client.adjusted(0, 0, 0, menuBar()->sizeHint().height()));

    console->setPlainText(banner);
    console->makeCommandMode();
    console->setFocus();
    InitCon(console);
}

beWindow::~beWindow()
{
    // Gone from the screen at once, even while a run still has to finish.
    hide();
    view->waitForRuns();
    scripts_.reset();
}

void beWindow::buildMenus()
{
    auto post = [this](std::uint32_t what) { return [this, what] { PostMessage(platform::message(what)); }; };

    QMenu *file = menuBar()->addMenu("&File");
    QAction *open = file->addAction("&Open…", post(show_open_panel_what));
    open->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_O), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_O)});
    QAction *save = file->addAction("&Save…", post(show_save_panel_what));
    save->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_S), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S)});
    file->addSeparator();
    QAction *quit = file->addAction("&Quit", this, &QWidget::close);
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

    QMenu *terrain = menuBar()->addMenu("&Terrain");
    QAction *smooth = terrain->addAction("&Smooth", post(smooth_what));
    smooth->setShortcut(QKeySequence(Qt::ALT | Qt::Key_S));
}

void beWindow::PostMessage(platform::message m)
{
    queue_.post([this, m = std::move(m)] { MessageReceived(m); });
}

void beWindow::MessageReceived(const platform::message &m)
{
    switch (m.what) {
    case mouse_click_what:
        if (auto where = m.find_point("mouse_click")) {
            console->printf("%f,%f", double(where->x), double(where->y));
            console->Enter();
        }
        break;
    case smooth_what:
        smooth();
        break;
    case show_save_panel_what:
        save_panel->open();
        break;
    case show_open_panel_what:
        open_panel->open();
        break;
    case save_what:
        save(m.find_string("directory").value_or(""), m.find_string("name").value_or(""));
        break;
    case open_what:
        open(m.find_string("refs").value_or(""));
        break;
    default:
        break;
    }
}

void beWindow::smooth()
{
    scripts_->post_task([this] {
        terrainutil::heightfield &hf = *hfMgr();
        hf.smooth(0, 0, float(hf.width()), float(hf.height()));
        queue_.post([this] { view->update(); });
    });
}

// The console stays in display mode until the file is written or refused.
void beWindow::save(const std::string &directory, const std::string &name)
{
    console->holdDisplay("saving heightmap to: " + name + "\n");
    const std::string path = (std::filesystem::path(directory) / name).string();
    scripts_->post_task([this, path] {
        std::string error;
        const bool saved = terrainutil::save_heightmap(*hfMgr(), path, error);
        console->releaseDisplay(saved ? "" : "beWindow::save: " + error + "\n");
    });
}

void beWindow::open(const std::string &path)
{
    console->holdDisplay("opening heightmap file.\n");
    scripts_->post_task([this, path] {
        std::string error;
        const bool opened = terrainutil::open_heightmap(*hfMgr(), path, error);
        console->releaseDisplay(opened ? "" : "beWindow::open: " + error + "\n");
    });
}

void beWindow::closeEvent(QCloseEvent *e)
{
    e->accept();
    QApplication::quit();
}

} // namespace v_gui
