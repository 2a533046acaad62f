#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <QFileDialog>
#include <QMainWindow>

#include "platform/geometry.h"
#include "platform/message.h"
#include "shell/cmnd_line.h"
#include "shell/script_thread.h"
#include "view/widget/be_view.h"
#include "view/widget/gui_queue.h"
#include "view/widget/looper.h"

namespace v_gui
{

// Message codes of the editor window besides the point message.
inline constexpr std::uint32_t smooth_what = 0x3FFF0001;
inline constexpr std::uint32_t show_save_panel_what = 0x3FFF0002;
inline constexpr std::uint32_t show_open_panel_what = 0x3FFF0003;
inline constexpr std::uint32_t save_what = 0x3FFF0004; // "directory", "name"
inline constexpr std::uint32_t open_what = 0x3FFF0005; // "refs": the file's path

// The editor window: the console above the terrain view. It turns a point
// clicked in the view into console input, and smooths, saves and opens the
// terrain on the script thread, where no tool run can overlap them.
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

    cmndLine *console;
    beView *view;
    QFileDialog *open_panel;
    QFileDialog *save_panel;

  protected:
    void closeEvent(QCloseEvent *e) override;

  private:
    void buildMenus();
    void smooth();
    void save(const std::string &directory, const std::string &name);
    void open(const std::string &path);

    std::unique_ptr<script_thread> scripts_ = std::make_unique<script_thread>();
    gui_queue queue_;
};

} // namespace v_gui
