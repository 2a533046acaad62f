#include "shell/startup_file.h"

#include <filesystem>
#include <utility>
#include <vector>

#include "terrain/io/exchange_format.h"
#include "workspace/script_reader.h"

namespace v_gui
{

namespace
{

// The script's lines as vellacor-cli reads them: each ending with one line
// feed, blank ones left out. False with `error` set when the file cannot be read.
bool read_script_lines(const std::string &path, std::vector<std::string> &lines, std::string &error)
{
    script_reader reader({path}, nullptr, script_reader::dash::file);
    if (!reader.open()) {
        error = reader.error();
        return false;
    }
    for (script_line line; reader.next(line, nullptr);)
        lines.push_back(std::move(line.text));
    error = reader.error();
    return error.empty();
}

} // namespace

startup_action startup_action_for(const std::string &path)
{
    if (terrainutil::exchange_format_of(path))
        return startup_action::import_exchange;
    if (std::filesystem::path(path).extension() == ".ts")
        return startup_action::run_script;
    return startup_action::open_heightmap;
}

void start_with_file(beWindow &editor, const std::string &path)
{
    switch (startup_action_for(path)) {
    case startup_action::open_heightmap: {
        platform::message m(open_what);
        m.add_string("refs", path);
        editor.PostMessage(std::move(m));
        break;
    }
    case startup_action::import_exchange: {
        platform::message m(import_what);
        m.add_string("path", path);
        editor.PostMessage(std::move(m));
        break;
    }
    case startup_action::run_script: {
        std::vector<std::string> lines;
        std::string error;
        const bool read = read_script_lines(path, lines, error);
        // Held over all the lines: the prompt comes back after the last.
        editor.console->holdDisplay("running terrainscript file: " + path + "\n");
        for (std::string &line : lines)
            editor.console->runLine(std::move(line));
        editor.console->releaseDisplay(read ? "" : "vellacor: " + error + "\n");
        break;
    }
    }
}

} // namespace v_gui
