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

    // GUI thread: executes `line` on the engine.
    void execute(std::string line);

    // GUI thread: runs `write` under the engine's lock; the line it returns,
    // if not empty, is shown in the console. `then` runs on the GUI thread
    // after the write.
    void write(std::function<std::string()> write, std::function<void()> then);

  private:
    v_gui::script_thread &scripts;
    v_gui::gui_queue gui;
};

} // namespace v_toolbar
