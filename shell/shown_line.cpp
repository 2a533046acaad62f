/*
 * Executes a line on the script thread with the console's display held before it and released
 * after it.
 */
#include "shell/shown_line.h"

#include "script/engine.h"
#include "shell/cmnd_line.h"
#include "view/view_commands.h"

namespace v_gui
{

void execute_shown(console_port *console, const std::string &line)
{
    terrainscript::engine &e = *terrainscript::scriptengine();
    end_point_request(e);
    if (console)
        console->holdDisplay(cmndLine::prompt + line + "\n");
    e.execute(line);
    if (console)
        console->releaseDisplay("");
}

void run_shown_line(script_thread &scripts, std::string line)
{
    // Looked up on the calling thread, when the line is posted, not when it runs.
    console_port *console = Con();
    scripts.post_task([console, line = std::move(line)] { execute_shown(console, line); });
}

} // namespace v_gui
