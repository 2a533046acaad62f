#include "shell/be_window.h"

#include <algorithm>
#include <filesystem>

#include <QApplication>
#include <QCloseEvent>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>

#include "platform/status_sink.h"
#include "platform/worker_pool.h"
#include "script/engine.h"
#include "shell/recent_files.h"
#include "shell/shown_line.h"
#include "terrain/heightfield.h"
#include "terrain/io/exchange_format.h"
#include "view/dispatch.h"
#include "view/view_commands.h"
#include "view/widget/pixel_rect.h"
#include "workspace/session_lines.h"

namespace v_gui
{

namespace
{

constexpr const char *banner = "vellacor, an interactive landscape editor\n\n";
// The console's height: 76 rows of text area, the inclusive 0 to 75.
constexpr int console_height = 76;
// Space between the console and the terrain view: the divider's handle.
constexpr int pane_gap = 3;
// The console's height when the window is first sized to the screen, in lines.
constexpr int min_console_lines = 6;
constexpr int max_console_lines = 12;
constexpr int max_history_memory_mib = 65536;
constexpr const char *heightmap_filter = "Heightmaps (*.png *.r16 *.r32 *.pgm *.exr *.tif);;All files (*)";
constexpr const char *export_filter =
    "Heightmaps (*.png *.r16 *.r32 *.pgm *.exr *.tif);;Meshes (*.obj *.stl *.glb);;All files (*)";
constexpr const char *terrain_filter = "vellacor terrains (*.hm *.hf);;All files (*)";
constexpr const char *geometry_key = "editor-geometry";
constexpr const char *panes_key = "editor-panes";
constexpr const char *zoom_key = "view-zoom";
constexpr int max_worker_threads = 1024;

QSettings editor_settings()
{
    return QSettings("vellacor", "vellacor");
}

int saved_worker_threads()
{
    return std::clamp(editor_settings().value(worker_threads_key, 0).toInt(), 0, max_worker_threads);
}

int saved_history_memory_mib()
{
    return std::clamp(editor_settings().value(history_memory_key, default_history_memory_mib).toInt(), 0,
                      max_history_memory_mib);
}

// The editor reports the failures of its file commands under its own name,
// as it did before they were lines.
std::string editor_reporter(const std::string &keyword)
{
    if (keyword == "export-image")
        return "beWindow::exportImage";
    if (keyword == "save-session")
        return "beWindow::saveSession";
    if (keyword == "open" || keyword == "save" || keyword == "import" || keyword == "export")
        return "beWindow::" + keyword;
    return keyword;
}

bool is_script(const std::string &path)
{
    return std::filesystem::path(path).extension() == ".ts";
}

constexpr const char *script_filter = "Terrainscript (*.ts);;All files (*)";

// The extension of a name filter's first pattern, "obj" for "Meshes (*.obj
// *.stl *.glb)"; none for "All files (*)".
QString first_extension(const QString &name_filter)
{
    const QRegularExpression pattern(R"(\(\*\.(\w+))");
    return pattern.match(name_filter).captured(1);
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

    // The divider moves; a larger window gives the view the room, and the
    // console keeps its height.
    panes = new QSplitter(Qt::Vertical, this);
    panes->setObjectName("panes");
    panes->setHandleWidth(pane_gap);
    panes->setChildrenCollapsible(false);

    console = new cmndLine(*scripts_, panes);
    console->setMinimumHeight(console->fontMetrics().lineSpacing() * 2 + 2 * console->frameWidth());
    diagnostics_ = std::make_unique<console_diagnostics>(*console);
    panes->addWidget(console);

    // Clicks on the terrain leave the keyboard with the console.
    auto *scroller = new QScrollArea(panes);
    scroller->setObjectName("scroller-bmped");
    scroller->setFocusPolicy(Qt::NoFocus);
    view = new beView;
    view->setConsole(console);
    view->setStrokeSink([this](const std::string &line) { enterStroke(line); });
    view->workingSet().mousepoint_op->waiting_changed = [this](bool waiting) {
        queue_.post([this, waiting] {
            point_waiting_ = waiting;
            showHistoryState();
        });
    };
    scroller->setWidget(view);
    scroller->setWidgetResizable(true);
    panes->addWidget(scroller);
    panes->setStretchFactor(0, 0);
    panes->setStretchFactor(1, 1);
    panes->setSizes({console_height + 2 * console->frameWidth(), QWIDGETSIZE_MAX});
    setCentralWidget(panes);

    open_panel = new QFileDialog(this, "Open heightmap");
    open_panel->setAcceptMode(QFileDialog::AcceptOpen);
    open_panel->setFileMode(QFileDialog::ExistingFile);
    open_panel->setNameFilter(terrain_filter);
    connect(open_panel, &QFileDialog::fileSelected, this, [this](const QString &file) {
        platform::message m(open_what);
        m.add_string("refs", file.toStdString());
        PostMessage(std::move(m));
    });
    save_panel = new QFileDialog(this, "Save heightmap");
    save_panel->setAcceptMode(QFileDialog::AcceptSave);
    save_panel->setFileMode(QFileDialog::AnyFile);
    save_panel->setNameFilter(terrain_filter);
    save_panel->setDefaultSuffix("hm");
    connect(save_panel, &QFileDialog::fileSelected, this, [this](const QString &file) {
        const std::filesystem::path path(file.toStdString());
        platform::message m(save_what);
        m.add_string("directory", path.parent_path().string());
        m.add_string("name", path.filename().string());
        PostMessage(std::move(m));
    });
    // A save asked for before going on, then given up, lets nothing go on.
    connect(save_panel, &QDialog::rejected, this, [this] { after_save_ = nullptr; });
    for (QFileDialog *panel : {open_panel, save_panel})
        connect(panel, &QFileDialog::fileSelected, this, [](const QString &file) { remember_folder_of(file); });

    unsaved_panel = new QMessageBox(QMessageBox::Warning, "vellacor", "The terrain has changes that are not saved.",
                                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, this);
    unsaved_panel->setDefaultButton(QMessageBox::Save);
    connect(unsaved_panel, &QMessageBox::buttonClicked, this, [this](QAbstractButton *button) {
        std::function<void()> go_on = std::exchange(pending_, nullptr);
        switch (unsaved_panel->standardButton(button)) {
        case QMessageBox::Save:
            saveThen(std::move(go_on));
            break;
        case QMessageBox::Discard:
            if (go_on)
                go_on();
            break;
        default:
            break;
        }
    });
    import_panel = filePanel("Import heightmap", QFileDialog::AcceptOpen, heightmap_filter, import_chosen_what);
    export_panel = filePanel("Export heightmap", QFileDialog::AcceptSave, export_filter, export_chosen_what);
    import_options_panel = new importOptionsPanel(this);
    connect(import_options_panel, &QDialog::accepted, this, [this] { runLine(import_options_panel->line()); });
    export_options_panel = new exportOptionsPanel(this);
    connect(export_options_panel, &QDialog::accepted, this, [this] { runLine(export_options_panel->line()); });
    export_image_panel = filePanel("Export image", QFileDialog::AcceptSave, "PNG images (*.png)", export_image_what);
    export_image_panel->setDefaultSuffix("png");

    new_terrain_panel = new new_terrain_dialog(this);
    connect(new_terrain_panel, &new_terrain_dialog::sizeChosen, this, &beWindow::makeNewTerrain);

    history_memory_panel = new QInputDialog(this);
    history_memory_panel->setWindowTitle("History Memory");
    history_memory_panel->setInputMode(QInputDialog::IntInput);
    history_memory_panel->setLabelText("Memory the undo history may use, in MiB:");
    history_memory_panel->setIntRange(0, max_history_memory_mib);
    connect(history_memory_panel, &QInputDialog::intValueSelected, this, &beWindow::setHistoryMemory);

    tools_help_window = new tools_help(*this, *scripts_, *view->workingSet().list_op);
    threads_panel = new QInputDialog(this);
    threads_panel->setWindowTitle("Threads");
    threads_panel->setInputMode(QInputDialog::IntInput);
    threads_panel->setLabelText("Threads for tool runs and shading (0: every core):");
    threads_panel->setIntRange(0, max_worker_threads);
    connect(threads_panel, &QInputDialog::intValueSelected, this, &beWindow::setWorkerThreads);
    platform::set_worker_threads(unsigned(saved_worker_threads()));

    buildMenus();
    const QRect client = pixel_rect(frame);
    setGeometry(client.adjusted(0, 0, 0, menuBar()->sizeHint().height()));

    console->setPlainText(banner);
    console->makeCommandMode();
    console->setFocus();
    InitCon(console);

    view->workingSet().control.set_observer(&history_);
    commands_.emplace(
        view->workingSet(), history_,
        command_host{editor_reporter, {}, [this](const std::string &keyword, const std::string &path, bool done) {
                         queue_.post([this, keyword, path, done] { fileDone(keyword, path, done); });
                     }});
    scripts_->set_after_each([this] { view->showCurrentTerrain(); });
    const std::size_t budget = std::size_t(saved_history_memory_mib()) << 20;
    scripts_->post_task([this, budget] { history_.set_budget(budget); });
}

beWindow::~beWindow()
{
    // Gone from the screen at once; a stroke still dragged goes, and runs in
    // progress or queued stop early, since nothing of the terrain outlives
    // the window.
    view->cancelStroke();
    hide();
    // It follows the view, which goes before it otherwise.
    delete view_3d;
    skip_queued_dispatches();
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
    // A name typed without an extension takes the filter's: the format follows it.
    if (mode == QFileDialog::AcceptSave) {
        panel->setDefaultSuffix(first_extension(panel->selectedNameFilter()));
        connect(panel, &QFileDialog::filterSelected, panel,
                [panel](const QString &chosen) { panel->setDefaultSuffix(first_extension(chosen)); });
    }
    connect(panel, &QFileDialog::fileSelected, this, [this, what](const QString &file) {
        remember_folder_of(file);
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

void beWindow::cancelAllRuns()
{
    // Queued runs first: the one in progress may end and admit the next.
    skip_queued_dispatches();
    view->workingSet().control.cancel_current();
}

void beWindow::cancelPointRequest()
{
    scripts_->post_task([] { end_point_request(*terrainscript::scriptengine()); });
}

void beWindow::show3dView()
{
    if (!view_3d)
        view_3d = new terrain3dWindow(*view, this);
    view_3d->show();
    view_3d->raise();
    view_3d->activateWindow();
}

void beWindow::buildMenus()
{
    auto post = [this](std::uint32_t what) { return [this, what] { PostMessage(platform::message(what)); }; };

    QMenu *file = menuBar()->addMenu("&File");
    QAction *new_terrain = file->addAction("&New Terrain…", this, &beWindow::newTerrain);
    new_terrain->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    QAction *open = file->addAction("&Open…", post(show_open_panel_what));
    open->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_O), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_O)});
    recent_menu = file->addMenu("Open &Recent");
    connect(recent_menu, &QMenu::aboutToShow, this, &beWindow::showRecentFiles);
    QAction *save = file->addAction("&Save", this, &beWindow::saveToCurrentFile);
    save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    QAction *save_as = file->addAction("Save &As…", post(show_save_panel_what));
    save_as->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S)});
    file->addSeparator();
    file->addAction("&Import…", this, [this] { showPanel(import_panel); });
    file->addAction("&Export…", this, [this] { showPanel(export_panel); });
    file->addAction("Export &Image…", this, [this] { showPanel(export_image_panel); });
    file->addSeparator();
    // Made on first use: each file panel starts a thread of its own.
    file->addAction("Save Session Scrip&t…", this, [this] {
        if (!save_session_panel) {
            save_session_panel =
                filePanel("Save session script", QFileDialog::AcceptSave, script_filter, save_session_what);
            save_session_panel->setDefaultSuffix("ts");
        }
        showPanel(save_session_panel);
    });
    file->addAction("&Run Script…", this, [this] {
        if (!run_script_panel)
            run_script_panel = filePanel("Run script", QFileDialog::AcceptOpen, script_filter, run_script_what);
        showPanel(run_script_panel);
    });
    file->addSeparator();
    QAction *quit = file->addAction("&Quit", this, &QWidget::close);
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

    QMenu *edit = menuBar()->addMenu("&Edit");
    undo_action = edit->addAction("&Undo", this, [this] { runLine("undo"); });
    undo_action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    redo_action = edit->addAction("&Redo", this, [this] { runLine("redo"); });
    redo_action->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    edit->addSeparator();
    history_menu = edit->addMenu("&History");
    edit->addAction("History &Memory…", this, [this] {
        history_memory_panel->setIntValue(saved_history_memory_mib());
        history_memory_panel->open();
    });

    QMenu *terrain = menuBar()->addMenu("&Terrain");
    QAction *smooth = terrain->addAction("&Smooth", post(smooth_what));
    smooth->setShortcut(QKeySequence(Qt::ALT | Qt::Key_S));
    cancel_action = terrain->addAction("&Cancel Run", this, &beWindow::cancelRun);
    cancel_action->setShortcut(QKeySequence(Qt::Key_Escape));
    // Always enabled: runs queued behind a busy engine have not started yet.
    cancel_all_action = terrain->addAction("Cancel &All Runs", this, &beWindow::cancelAllRuns);
    cancel_all_action->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_Escape));
    // Esc as well: enabled only while no run is, so the two never compete.
    cancel_point_action = terrain->addAction("Cancel &Point Request", this, &beWindow::cancelPointRequest);
    cancel_point_action->setShortcut(QKeySequence(Qt::Key_Escape));
    terrain->addSeparator();
    terrain->addAction("&Threads…", this, [this] {
        threads_panel->setIntValue(saved_worker_threads());
        threads_panel->open();
    });

    QMenu *view_menu = menuBar()->addMenu("&View");
    tool_palette_action = add_tool_palette_action(*view_menu, *this);
    sculpt_mode_action = view_menu->addAction("S&culpt Mode");
    sculpt_mode_action->setCheckable(true);
    sculpt_mode_action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_B));
    connect(sculpt_mode_action, &QAction::toggled, view, &beView::setSculptMode);
    mask_overlay_action = view_menu->addAction("&Mask Overlay");
    mask_overlay_action->setCheckable(true);
    connect(mask_overlay_action, &QAction::toggled, view, &beView::setMaskOverlay);
    addZoomActions(*view_menu);
    view_3d_action = view_menu->addAction("&3D View", this, &beWindow::show3dView);
    view_3d_action->setShortcut(QKeySequence(Qt::Key_F3));

    QMenu *help = menuBar()->addMenu("&Help");
    help->addAction("&Tools", tools_help_window, &tools_help::refreshAndShow);
    showHistoryState();
}

void beWindow::addZoomActions(QMenu &menu)
{
    menu.addSeparator();
    QAction *in = menu.addAction("Zoom &In", view, &beView::zoomIn);
    in->setShortcuts({QKeySequence::ZoomIn, QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    QAction *out = menu.addAction("Zoom &Out", view, &beView::zoomOut);
    out->setShortcut(QKeySequence::ZoomOut);
    QAction *actual = menu.addAction("&Actual Size", view, [this] { view->setZoom(1.0); });
    actual->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_1));
    QAction *fit = menu.addAction("Zoom to &Fit", view, &beView::zoomToFit);
    fit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
}

void beWindow::showPanel(QFileDialog *panel)
{
    const QString folder = last_folder();
    if (!folder.isEmpty())
        panel->setDirectory(folder);
    panel->open();
}

// Unsaved changes are saved, discarded or kept (and then nothing goes on), as
// the user answers; without any, `go_on` goes on at once.
void beWindow::confirmThen(std::function<void()> go_on)
{
    if (!history_names_.modified) {
        go_on();
        return;
    }
    pending_ = std::move(go_on);
    const std::string name = file_name_of(current_file_);
    unsaved_panel->setInformativeText(QString::fromStdString("Save them" + (name.empty() ? "" : " to " + name) + "?"));
    unsaved_panel->open();
}

// `go_on` follows only a save that succeeded.
void beWindow::saveThen(std::function<void()> go_on)
{
    after_save_ = std::move(go_on);
    saveToCurrentFile();
}

void beWindow::saveToCurrentFile()
{
    if (current_file_.empty()) {
        showPanel(save_panel);
        return;
    }
    const std::filesystem::path path(current_file_);
    save(path.parent_path().string(), path.filename().string());
}

// Asks for the size once unsaved changes are dealt with; the terrain shown
// gives the size proposed.
void beWindow::newTerrain()
{
    afterStroke([this] {
        confirmThen([this] {
            const terrainutil::heightfield &shown = view->shownHeights();
            new_terrain_panel->ask({shown.width(), shown.height()});
        });
    });
}

// As every menu action, a line the console shows and a session replays.
void beWindow::makeNewTerrain(terrain_size size)
{
    runLine("new-terrain " + terrain_size_text(size));
}

// The terrain is now the one in `path`: opened or saved there.
void beWindow::fileChosen(const std::string &path)
{
    current_file_ = path;
    if (!path.empty())
        add_recent_file(QString::fromStdString(path));
    updateTitle();
}

void beWindow::updateTitle()
{
    setWindowTitle(window_title(current_file_, history_names_.modified));
}

void beWindow::showRecentFiles()
{
    recent_menu->clear();
    for (const QString &file : recent_files()) {
        recent_menu->addAction(QString(file).replace("&", "&&"), this, [this, file] {
            afterStroke([this, file] {
                confirmThen([this, file] {
                    platform::message m(open_what);
                    m.add_string("refs", file.toStdString());
                    PostMessage(std::move(m));
                });
            });
        });
    }
    if (recent_menu->isEmpty())
        recent_menu->addAction("No Files")->setEnabled(false);
}

void beWindow::placeOnScreen()
{
    QSettings settings = editor_settings();
    if (restoreGeometry(settings.value(geometry_key).toByteArray())) {
        panes->restoreState(settings.value(panes_key).toByteArray());
        view->setZoom(settings.value(zoom_key, 1.0).toDouble());
        return;
    }
    const QRect area = screen()->availableGeometry();
    const int frame = 2 * static_cast<QScrollArea *>(panes->widget(1))->frameWidth();
    const QSize image = view->minimumSize();
    const int menu = menuBar()->sizeHint().height();
    const int line = console->fontMetrics().lineSpacing();
    const int console_frame = 2 * console->frameWidth() + 2 * int(console->document()->documentMargin());
    const int spare = area.height() - menu - panes->handleWidth() - image.height() - frame - console_frame;
    const int console_pixels = std::clamp(spare / line, min_console_lines, max_console_lines) * line + console_frame;
    const QSize wanted(image.width() + frame, menu + console_pixels + panes->handleWidth() + image.height() + frame);
    // The window system's frame, once it has one, takes room too.
    const QSize decoration = frameGeometry().size() - geometry().size();
    const QSize size = wanted.boundedTo(area.size() - decoration);
    resize(size);
    move(area.topLeft());
    const int view_height = size.height() - menu - console_pixels - panes->handleWidth();
    panes->setSizes({console_pixels, view_height});
    if (size != wanted)
        view->setZoom(
            std::min(double(size.width() - frame) / image.width(), double(view_height - frame) / image.height()));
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
        runLine("smooth");
        break;
    case show_save_panel_what:
        showPanel(save_panel);
        break;
    case show_open_panel_what:
        afterStroke([this] { confirmThen([this] { showPanel(open_panel); }); });
        break;
    case save_what:
        save(m.find_string("directory").value_or(""), m.find_string("name").value_or(""));
        break;
    case open_what: {
        // A script opened is run.
        const std::string path = m.find_string("refs").value_or("");
        fileLine(is_script(path) ? "run" : "open", path);
        break;
    }
    case import_what:
        fileLine("import", m.find_string("path").value_or(""));
        break;
    case export_what:
        fileLine("export", m.find_string("path").value_or(""));
        break;
    case import_chosen_what: {
        // Only 16-bit samples have a range to map onto.
        const std::string path = m.find_string("path").value_or("");
        const auto format = terrainutil::exchange_format_of(path);
        if (!format || terrainutil::holds_floats(*format) || terrainutil::is_mesh(*format)) {
            fileLine("import", path);
            break;
        }
        import_options_panel->setFile(path);
        import_options_panel->open();
        break;
    }
    case export_chosen_what:
        export_options_panel->setFile(m.find_string("path").value_or(""));
        export_options_panel->open();
        break;
    case export_image_what:
        fileLine("export-image", m.find_string("path").value_or(""));
        break;
    case save_session_what:
        fileLine("save-session", m.find_string("path").value_or(""));
        break;
    case run_script_what:
        fileLine("run", m.find_string("path").value_or(""));
        break;
    default:
        break;
    }
}

void beWindow::save(const std::string &directory, const std::string &name)
{
    fileLine("save", (std::filesystem::path(directory) / name).string());
}

// The prompt goes at once and comes back once the line has run, so a menu
// action is never taken for finished before it has started.
void beWindow::runLine(const std::string &line)
{
    view->endStroke();
    console->holdDisplay("");
    run_shown_line(*scripts_, line);
    scripts_->post_task([this] { console->releaseDisplay(""); });
}

// As typed when the console is free for it, ahead of what is typed there,
// else in its turn as a menu's line, never mixed into what is typed; either
// way before anything handed on after it. Once it has run, the picture is
// the terrain's again, whatever became of the line.
void beWindow::enterStroke(const std::string &line)
{
    if (console->promptShown()) {
        console->enterAhead(line);
    } else {
        runLine(line);
    }
    scripts_->post_task([this] { view->showTerrainOverPreview(); });
}

void beWindow::afterStroke(std::function<void()> go_on)
{
    if (!view->endStroke()) {
        go_on();
        return;
    }
    // Behind the stroke on the script thread, and so behind the history's
    // account of it on the way back.
    scripts_->post_task([this, go_on = std::move(go_on)] { queue_.post(go_on); });
}

void beWindow::fileLine(const char *keyword, const std::string &path)
{
    if (const auto operand = quoted_path(path)) {
        runLine(std::string(keyword) + " " + *operand);
        return;
    }
    if (std::string_view(keyword) == "save")
        after_save_ = nullptr;
    console->holdDisplay("");
    console->releaseDisplay(editor_reporter(keyword) + ": " + unquotable_text(path) + "\n");
}

// A save waited for by a prompt goes on once it has succeeded.
void beWindow::fileDone(const std::string &keyword, const std::string &path, bool done)
{
    if (done)
        fileChosen(path);
    if (keyword != "save")
        return;
    if (done && after_save_)
        std::exchange(after_save_, nullptr)();
    else if (!done)
        after_save_ = nullptr;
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
    updateTitle();
    showHistorySteps();
}

// Choosing a step makes it the newest in effect, through one undo or redo line.
void beWindow::showHistorySteps()
{
    history_menu->clear();
    history_menu->setEnabled(!history_names_.steps.empty() && !run_in_progress_);
    const auto in_effect = std::ptrdiff_t(history_names_.in_effect);
    for (std::size_t i = 0; i < history_names_.steps.size(); ++i) {
        const std::ptrdiff_t target = std::ptrdiff_t(i) + 1;
        QAction *step = history_menu->addAction(menu_text(std::to_string(target).c_str(), history_names_.steps[i]));
        step->setCheckable(true);
        step->setChecked(target == in_effect);
        connect(step, &QAction::triggered, this, [this, target, in_effect] {
            if (target < in_effect)
                runLine("undo " + std::to_string(in_effect - target));
            else if (target > in_effect)
                runLine("redo " + std::to_string(target - in_effect));
        });
    }
}

void beWindow::setHistoryMemory(int mib)
{
    editor_settings().setValue(history_memory_key, mib);
    const std::size_t budget = std::size_t(mib) << 20;
    scripts_->post_task([this, budget] { history_.set_budget(budget); });
}

void beWindow::setWorkerThreads(int threads)
{
    editor_settings().setValue(worker_threads_key, threads);
    // Read as each run or shade starts; the results are the same for any count.
    platform::set_worker_threads(unsigned(threads));
}

// Quitting with unsaved changes asks first; the window's size and place,
// the divider and the zoom are kept for the next start.
void beWindow::closeEvent(QCloseEvent *e)
{
    // A stroke being dragged is kept, and asked about as an unsaved change.
    if (view->stroking()) {
        e->ignore();
        afterStroke([this] { close(); });
        return;
    }
    if (history_names_.modified && !close_confirmed_) {
        e->ignore();
        confirmThen([this] {
            close_confirmed_ = true;
            close();
        });
        return;
    }
    QSettings settings = editor_settings();
    settings.setValue(geometry_key, saveGeometry());
    settings.setValue(panes_key, panes->saveState());
    settings.setValue(zoom_key, view->zoom());
    e->accept();
    QApplication::quit();
}

} // namespace v_gui
