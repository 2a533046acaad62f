#pragma once

#include <functional>
#include <string>

#include "shell/script_thread.h"
#include "view/widget/gui_queue.h"

namespace v_toolbar
{

// Hands the palette's lines and property writes to the script thread, so that
// none overlaps a command or a tool run, and shows each in the console, when
// it runs, as the line a user would have typed. The script thread must stop
// before this goes: what it runs reports back here.
class paletteScripts
{
  public:
    explicit paletteScripts(v_gui::script_thread &scripts);

    // GUI thread: executes `line` on the engine. A point request that waits
    // ends first, so that the line runs as the command it is; with `object`,
    // that object is selected first, with its use line, unless it is the
    // current one: a row's action goes to the row's own tool.
    void execute(std::string line, std::string object = {});
    // GUI thread: the same without a line of its own, before an editor writes
    // a property of `object`.
    void select(std::string object);

    // GUI thread: runs `write` under the engine's lock; the line it returns,
    // if not empty, is shown in the console. `then` runs on the GUI thread
    // after the write.
    void write(std::function<std::string()> write, std::function<void()> then);

  private:
    v_gui::script_thread &scripts;
    v_gui::gui_queue gui;
};

// GUI thread: after a palette action the keys go to the console again.
void give_console_focus();

} // namespace v_toolbar
