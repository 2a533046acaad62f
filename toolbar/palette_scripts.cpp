#include "toolbar/palette_scripts.h"

#include "script/engine.h"
#include "shell/cmnd_line.h"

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

void paletteScripts::execute(std::string line)
{
    v_gui::console_port *console = v_gui::Con();
    scripts.post_task([console, line = std::move(line)] {
        if (console)
            show_line(console, line);
        terrainscript::scriptengine()->execute(line);
        if (console)
            console->releaseDisplay("");
    });
}

void paletteScripts::write(std::function<std::string()> write, std::function<void()> then)
{
    v_gui::console_port *console = v_gui::Con();
    scripts.post_task([this, console, write = std::move(write), then = std::move(then)] {
        const std::string line = write();
        if (console && !line.empty()) {
            show_line(console, line);
            console->releaseDisplay("");
        }
        gui.post(then);
    });
}

} // namespace v_toolbar
