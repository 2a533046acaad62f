#pragma once

#include <string>

#include "shell/script_thread.h"
#include "view/console_port.h"

namespace v_gui
{

// On the script thread: ends a point request that waits, so that `line` runs
// as a command and is not taken for coordinates, then executes it, shown in
// `console` (if any) as the line a user would have typed, with what it
// prints after it.
void execute_shown(console_port *console, const std::string &line);

// Executes `line` on `scripts` that way, shown in the console when it runs:
// for the lines the menus generate.
void run_shown_line(script_thread &scripts, std::string line);

} // namespace v_gui
