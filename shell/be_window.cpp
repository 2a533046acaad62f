#include "shell/be_window.h"

#include <algorithm>
#include <filesystem>

#include <QApplication>
#include <QCloseEvent>
#include <QMenuBar>
#include <QScrollArea>
#include <QSettings>
#include <QVBoxLayout>

#include "platform/status_sink.h"
#include "script/engine.h"
#include "terrain/heightfield.h"
#include "view/view_commands.h"
#include "view/widget/pixel_rect.h"

namespace v_gui
{

namespace
{

constexpr const char *banner = "vellacor, an interactive landscape editor\n\n";
// The console's height: 76 rows of text area, the inclusive 0 to 75.
constexpr int console_height = 76;
// Space between the console and the terrain view.
constexpr int pane_gap = 3;
constexpr int max_history_memory_mib = 65536;
constexpr const char *heightmap_filter = "Heightmaps (*.png *.r16 *.r32 *.pgm);;All files (*)";

QSettings editor_settings()
{
    return QSettings("vellacor", "vellacor");
}

int saved_history_memory_mib()
{
    return std::clamp(editor_settings().value(history_memory_key, default_history_memory_mib).toInt(), 0,
                      max_history_memory_mib);
}

// Nothing when the action was done, else its failure under `reporter`'s name.
std::string failure_text(const char *reporter, const action_result &result)
{
    return result.done ? std::string() : std::string(reporter) + ": " + result.error + "\n";
}

// A menu shows "&" as a mnemonic; a file name keeps its own.
QString menu_text(const char *verb, const std::string &name)
{
    if (name.empty())
        return verb;
    return QString(verb) + " " + QString::fromStdString(name).replace("&", "&&");
}

} // namespace

beWindow::beWindow(platform::rect frame, const char *title)
    : history_(
          [this](const edit_history::names &names) {
              queue_.post([this, names] {
                  history_names_ = names;
                  showHistoryState();
              });
          },
          [this](bool running) {
              platform::post_status_running(running);
              queue_.post([this, running] {
                  run_in_progress_ = running;
                  showHistoryState();
              });
          })
{
    setWindowTitle(title);

    auto *panes = new QWidget(this);
    auto *layout = new QVBoxLayout(panes);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(pane_gap);

    console = new cmndLine(*scripts_, panes);
    console->setFixedHeight(console_height + 2 * console->frameWidth());
    diagnostics_ = std::make_unique<console_diagnostics>(*console);
    layout->addWidget(console);

    auto *scroller = new QScrollArea(panes);
    scroller->setObjectName("scroller-bmped");
    view = new beView;
    view->setConsole(console);
    view->workingSet().mousepoint_op->waiting_changed = [this](bool waiting) {
        queue_.post([this, waiting] {
            point_waiting_ = waiting;
            showHistoryState();
        });
    };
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
    import_panel = filePanel("Import heightmap", QFileDialog::AcceptOpen, heightmap_filter, import_what);
    export_panel = filePanel("Export heightmap", QFileDialog::AcceptSave, heightmap_filter, export_what);
    export_image_panel = filePanel("Export image", QFileDialog::AcceptSave, "PNG images (*.png)", export_image_what);
    export_image_panel->setDefaultSuffix("png");

    history_memory_panel = new QInputDialog(this);
    history_memory_panel->setWindowTitle("History Memory");
    history_memory_panel->setInputMode(QInputDialog::IntInput);
    history_memory_panel->setLabelText("Memory the undo history may use, in MiB:");
    history_memory_panel->setIntRange(0, max_history_memory_mib);
    connect(history_memory_panel, &QInputDialog::intValueSelected, this, &beWindow::setHistoryMemory);

    tools_help_window = new tools_help(*this, *scripts_, *view->workingSet().list_op);

    buildMenus();
    const QRect client = pixel_rect(frame);
    setGeometry(client.adjusted(0, 0, 0, menuBar()->sizeHint().height()));

    console->setPlainText(banner);
    console->makeCommandMode();
    console->setFocus();
    InitCon(console);

    view->workingSet().control.set_observer(&history_);
    actions_.emplace(view->workingSet(), &history_);
    scripts_->set_after_each([this] { view->showCurrentTerrain(); });
    const std::size_t budget = std::size_t(saved_history_memory_mib()) << 20;
    scripts_->post_task([this, budget] { history_.set_budget(budget); });
}

beWindow::~beWindow()
{
    // Gone from the screen at once; runs in progress or queued stop early,
    // since nothing of the terrain outlives the window.
    hide();
    view->workingSet().control.cancel_all();
    view->waitForRuns();
    scripts_.reset();
    view->workingSet().mousepoint_op->waiting_changed = nullptr;
    view->workingSet().control.set_observer(nullptr);
}

QFileDialog *beWindow::filePanel(const char *title, QFileDialog::AcceptMode mode, const char *filter,
                                 std::uint32_t what)
{
    auto *panel = new QFileDialog(this, title);
    panel->setAcceptMode(mode);
    panel->setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    panel->setNameFilter(filter);
    connect(panel, &QFileDialog::fileSelected, this, [this, what](const QString &file) {
        platform::message m(what);
        m.add_string("path", file.toStdString());
        PostMessage(std::move(m));
    });
    return panel;
}

void beWindow::cancelRun()
{
    view->workingSet().control.cancel_current();
}

void beWindow::cancelPointRequest()
{
    scripts_->post_task([] { end_point_request(*terrainscript::scriptengine()); });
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
    file->addAction("&Import…", import_panel, &QDialog::open);
    file->addAction("&Export…", export_panel, &QDialog::open);
    file->addAction("Export &Image…", export_image_panel, &QDialog::open);
    file->addSeparator();
    QAction *quit = file->addAction("&Quit", this, &QWidget::close);
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

    QMenu *edit = menuBar()->addMenu("&Edit");
    undo_action = edit->addAction("&Undo", this, &beWindow::undo);
    undo_action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    redo_action = edit->addAction("&Redo", this, &beWindow::redo);
    redo_action->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    edit->addSeparator();
    edit->addAction("History &Memory…", this, [this] {
        history_memory_panel->setIntValue(saved_history_memory_mib());
        history_memory_panel->open();
    });

    QMenu *terrain = menuBar()->addMenu("&Terrain");
    QAction *smooth = terrain->addAction("&Smooth", post(smooth_what));
    smooth->setShortcut(QKeySequence(Qt::ALT | Qt::Key_S));
    cancel_action = terrain->addAction("&Cancel Run", this, &beWindow::cancelRun);
    cancel_action->setShortcut(QKeySequence(Qt::Key_Escape));
    // Esc as well: enabled only while no run is, so the two never compete.
    cancel_point_action = terrain->addAction("Cancel &Point Request", this, &beWindow::cancelPointRequest);
    cancel_point_action->setShortcut(QKeySequence(Qt::Key_Escape));

    QMenu *view_menu = menuBar()->addMenu("&View");
    tool_palette_action = add_tool_palette_action(*view_menu, *this);

    QMenu *help = menuBar()->addMenu("&Help");
    help->addAction("&Tools", tools_help_window, &tools_help::refreshAndShow);
    showHistoryState();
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
    case import_what:
        importFile(m.find_string("path").value_or(""));
        break;
    case export_what:
        exportFile(m.find_string("path").value_or(""));
        break;
    case export_image_what:
        exportImage(m.find_string("path").value_or(""));
        break;
    default:
        break;
    }
}

void beWindow::smooth()
{
    scripts_->post_task([this] {
        actions_->smooth();
        queue_.post([this] { view->update(); });
    });
}

// The console stays in display mode until the action has run on the script
// thread, and then shows the text the action gives.
void beWindow::fileAction(const std::string &announcement, std::function<std::string()> action, bool redraw)
{
    console->holdDisplay(announcement + "\n");
    scripts_->post_task([this, action = std::move(action), redraw] {
        console->releaseDisplay(action());
        if (redraw)
            queue_.post([this] { view->update(); });
    });
}

void beWindow::save(const std::string &directory, const std::string &name)
{
    const std::string path = (std::filesystem::path(directory) / name).string();
    fileAction("saving heightmap to: " + name,
               [this, path] { return failure_text("beWindow::save", actions_->save(path)); });
}

// The view is not redrawn: the opened terrain is shown at its next draw.
void beWindow::open(const std::string &path)
{
    fileAction("opening heightmap file.",
               [this, path] { return failure_text("beWindow::open", actions_->open(path)); });
}

void beWindow::importFile(const std::string &path)
{
    fileAction(
        "importing heightmap from: " + file_name_of(path),
        [this, path] { return failure_text("beWindow::import", actions_->import_heightmap(path)); }, true);
}

void beWindow::exportFile(const std::string &path)
{
    fileAction("exporting heightmap to: " + file_name_of(path), [this, path] {
        const export_result exported = actions_->export_heightmap(path);
        return exported.done ? exported_text(file_name_of(path), exported.range) + "\n"
                             : failure_text("beWindow::export", exported);
    });
}

void beWindow::exportImage(const std::string &path)
{
    fileAction("exporting image to: " + file_name_of(path),
               [this, path] { return failure_text("beWindow::exportImage", actions_->export_image(path)); });
}

void beWindow::undo()
{
    scripts_->post_task([this] {
        if (history_.undo(*hfMgr()))
            queue_.post([this] { view->update(); });
    });
}

void beWindow::redo()
{
    scripts_->post_task([this] {
        if (history_.redo(*hfMgr()))
            queue_.post([this] { view->update(); });
    });
}

// While a run is in progress an undo would wait for it and then take back the
// run itself, not the step the menu names: Undo and Redo wait too.
void beWindow::showHistoryState()
{
    undo_action->setText(menu_text("&Undo", history_names_.undo));
    undo_action->setEnabled(!history_names_.undo.empty() && !run_in_progress_);
    redo_action->setText(menu_text("&Redo", history_names_.redo));
    redo_action->setEnabled(!history_names_.redo.empty() && !run_in_progress_);
    cancel_action->setEnabled(run_in_progress_);
    cancel_point_action->setEnabled(point_waiting_ && !run_in_progress_);
}

void beWindow::setHistoryMemory(int mib)
{
    editor_settings().setValue(history_memory_key, mib);
    const std::size_t budget = std::size_t(mib) << 20;
    scripts_->post_task([this, budget] { history_.set_budget(budget); });
}

void beWindow::closeEvent(QCloseEvent *e)
{
    e->accept();
    QApplication::quit();
}

} // namespace v_gui
