#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QAction>
#include <QFileDialog>
#include <QInputDialog>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QSplitter>

#include "platform/geometry.h"
#include "platform/message.h"
#include "shell/cmnd_line.h"
#include "shell/console_diagnostics.h"
#include "shell/export_options_panel.h"
#include "shell/import_options_panel.h"
#include "shell/new_terrain_dialog.h"
#include "shell/script_thread.h"
#include "shell/tool_windows.h"
#include "view/looper.h"
#include "view/widget/be_view.h"
#include "view/widget/gui_queue.h"
#include "view/widget/terrain_3d_window.h"
#include "workspace/edit_history.h"
#include "workspace/terrain_commands.h"

namespace v_gui
{

// Message codes of the editor window besides the point message.
inline constexpr std::uint32_t smooth_what = 0x3FFF0001;
inline constexpr std::uint32_t show_save_panel_what = 0x3FFF0002;
inline constexpr std::uint32_t show_open_panel_what = 0x3FFF0003;
inline constexpr std::uint32_t save_what = 0x3FFF0004;         // "directory", "name"
inline constexpr std::uint32_t open_what = 0x3FFF0005;         // "refs": the file's path
inline constexpr std::uint32_t import_what = 0x3FFF0006;       // "path"
inline constexpr std::uint32_t export_what = 0x3FFF0007;       // "path"
inline constexpr std::uint32_t export_image_what = 0x3FFF0008; // "path"
inline constexpr std::uint32_t save_session_what = 0x3FFF0009; // "path"
inline constexpr std::uint32_t run_script_what = 0x3FFF000A;   // "path"
// A file chosen in the import or export panel: its options are asked for next.
inline constexpr std::uint32_t import_chosen_what = 0x3FFF000B; // "path"
inline constexpr std::uint32_t export_chosen_what = 0x3FFF000C; // "path"

// Where the memory the undo history may use is kept (QSettings of
// organisation and application "vellacor"), in MiB.
inline constexpr const char *history_memory_key = "history-memory-mib";
inline constexpr int default_history_memory_mib = 512;
// The threads parallel work may use, kept the same way; 0 for every core.
inline constexpr const char *worker_threads_key = "worker-threads";

// The editor window: the console above the terrain view. It turns a point
// clicked in the view into console input, and smooths, saves, opens, imports
// and exports the terrain on the script thread, where no tool run can overlap
// them. It keeps the undo history of every change of the terrain, and cancels
// the tool run in progress on Esc.
class beWindow : public QMainWindow, public looper
{
  public:
    beWindow(platform::rect frame, const char *title);
    // Lets runs and the script thread finish before the views go.
    ~beWindow() override;

    void PostMessage(platform::message m) override;
    void MessageReceived(const platform::message &m);

    // Where the GUI's lines and tasks execute.
    script_thread &scripts() { return *scripts_; }

    // Any thread: asks the tool run in progress, if any, to stop.
    void cancelRun();
    // Stops the run in progress and every run started from the view that waits.
    void cancelAllRuns();
    // Ends the point request that waits, if any: the next line is a command again.
    void cancelPointRequest();
    // Opens the window "3d-view", made the first time.
    void show3dView();

    // Takes the size and place the window had when it was last closed, else
    // a size that shows the terrain whole where the screen allows.
    void placeOnScreen();

    // The heightmap file the terrain was last opened from or saved to; empty
    // for a new terrain.
    const std::string &currentFile() const { return current_file_; }

    cmndLine *console;
    beView *view;
    QFileDialog *open_panel;
    QFileDialog *save_panel;
    QFileDialog *import_panel;
    QFileDialog *export_panel;
    QFileDialog *export_image_panel;
    // The options of an import of a 16-bit file and of every export, after the file.
    importOptionsPanel *import_options_panel;
    exportOptionsPanel *export_options_panel;
    // Null until first used.
    QFileDialog *save_session_panel = nullptr;
    QFileDialog *run_script_panel = nullptr;
    QInputDialog *history_memory_panel;
    new_terrain_dialog *new_terrain_panel;
    // Asks whether unsaved changes are to be saved, discarded, or kept by
    // not going on.
    QMessageBox *unsaved_panel;
    QSplitter *panes;
    QMenu *recent_menu;
    QInputDialog *threads_panel;
    QAction *undo_action;
    QAction *redo_action;
    // Edit > History: one checkable entry per step, the newest in effect checked.
    QMenu *history_menu;
    QAction *cancel_action;
    QAction *cancel_all_action;
    QAction *cancel_point_action;
    QAction *tool_palette_action;
    // View → Sculpt Mode (Ctrl+B): dragging in the view paints with the brush.
    QAction *sculpt_mode_action;
    // View → Mask Overlay: tints what the mask holds out.
    QAction *mask_overlay_action;
    tools_help *tools_help_window;
    QAction *view_3d_action;
    // Null until first opened.
    terrain3dWindow *view_3d = nullptr;

  protected:
    void closeEvent(QCloseEvent *e) override;

  private:
    void buildMenus();
    void addZoomActions(QMenu &menu);
    void showPanel(QFileDialog *panel);
    void confirmThen(std::function<void()> go_on);
    void saveThen(std::function<void()> go_on);
    void saveToCurrentFile();
    void newTerrain();
    void makeNewTerrain(terrain_size size);
    void fileChosen(const std::string &path);
    void updateTitle();
    void showRecentFiles();
    QFileDialog *filePanel(const char *title, QFileDialog::AcceptMode mode, const char *filter, std::uint32_t what);
    void save(const std::string &directory, const std::string &name);
    // Runs `line` as the console shows it, after a stroke being dragged.
    void runLine(const std::string &line);
    // A finished stroke's line, entered at once.
    void enterStroke(const std::string &line);
    // Runs `go_on` after a stroke being dragged is finished and has run, so
    // that it counts among the changes; at once when none is dragged.
    void afterStroke(std::function<void()> go_on);
    // `keyword "PATH"`, unless the path cannot be written in a line.
    void fileLine(const char *keyword, const std::string &path);
    // On the GUI thread, after an open or save line.
    void fileDone(const std::string &keyword, const std::string &path, bool done);
    void showHistoryState();
    void showHistorySteps();
    void setHistoryMemory(int mib);
    void setWorkerThreads(int threads);

    std::unique_ptr<script_thread> scripts_ = std::make_unique<script_thread>();
    gui_queue queue_;
    // After the queue it posts to; installed on the view's working set.
    edit_history history_;
    // The terrain's commands on the same set and history, which the menus run as lines.
    std::optional<terrain_commands> commands_;
    // What the Edit and Terrain menus show, on the GUI thread.
    edit_history::names history_names_;
    bool run_in_progress_ = false;
    bool point_waiting_ = false;
    std::unique_ptr<console_diagnostics> diagnostics_;
    std::string current_file_;
    // What waits for the unsaved changes to be saved or discarded, and what
    // waits for a save to succeed.
    std::function<void()> pending_;
    std::function<void()> after_save_;
    bool close_confirmed_ = false;
};

} // namespace v_gui
