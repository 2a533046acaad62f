#include "shell/startup_file.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include "terrain/io/exchange_format.h"

namespace v_gui
{

namespace
{

// The script's lines, each ending with one line feed, blank ones left out, as
// vellacor-cli runs them. False with `error` set when the file cannot be read.
bool read_script_lines(const std::string &path, std::vector<std::string> &lines, std::string &error)
{
    std::error_code code;
    if (std::filesystem::is_directory(path, code))
        code = std::make_error_code(std::errc::is_a_directory);
    std::ifstream in;
    if (!code) {
        in.open(path);
        if (!in)
            code = std::error_code(errno, std::generic_category());
    }
    for (std::string line; !code && std::getline(in, line);)
        if (line.find_first_not_of(" \t\r") != std::string::npos)
            lines.push_back(line + "\n");
    if (!code && in.bad())
        code = std::make_error_code(std::errc::io_error);
    if (code)
        error = "cannot read " + path + ": " + code.message();
    return !code;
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
