/*
 * Work handed over on the GUI thread becomes tasks for the script thread, and whatever must touch
 * widgets afterwards comes back through the gui queue. Each task owns its strings and callbacks by
 * move, so the caller's copies may go once the call returns. Selecting an object is executing an
 * empty line with that object named.
 */
#include "toolbar/palette_scripts.h"

#include "script/engine.h"
#include "shell/cmnd_line.h"
#include "shell/shown_line.h"
#include "view/view_commands.h"

namespace v_toolbar
{

namespace
{

// Shows `line` in the console as typed after a prompt.
void show_line(v_gui::console_port *console, const std::string &line)
{
    console->holdDisplay(v_gui::cmndLine::prompt + line + "\n");
}

} // namespace

paletteScripts::paletteScripts(v_gui::script_thread &scripts) : scripts(scripts) {}

void paletteScripts::execute(std::string line, std::string object)
{
    v_gui::console_port *console = v_gui::Con();
    scripts.post_task([console, line = std::move(line), object = std::move(object)] {
        terrainscript::engine &e = *terrainscript::scriptengine();
        v_gui::end_point_request(e);
        // Compared when the task runs, not when it is posted, because a command run in between may
        // have changed the current object.
        if (!object.empty() && e.current_object() != object)
            v_gui::execute_shown(console, "use \"" + object + "\"");
        if (!line.empty())
            v_gui::execute_shown(console, line);
    });
}

void paletteScripts::select(std::string object)
{
    execute({}, std::move(object));
}

void paletteScripts::write(std::function<std::string()> write, std::function<void()> then)
{
    v_gui::console_port *console = v_gui::Con();
    scripts.post_task([this, console, write = std::move(write), then = std::move(then)] {
        const std::string line = write();
        // An empty line skips only the display; the completion below is posted either way.
        if (console && !line.empty()) {
            show_line(console, line);
            console->releaseDisplay("");
        }
        gui.post(then);
    });
}

void give_console_focus()
{
    if (v_gui::cmndLine *console = v_gui::Con()) {
        console->activateWindow();
        console->setFocus(Qt::OtherFocusReason);
    }
}

} // namespace v_toolbar
