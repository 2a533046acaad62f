#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "script/engine.h"
#include "workspace/edit_history.h"
#include "workspace/terrain_actions.h"
#include "workspace/working_set.h"

namespace v_gui
{

// How a host shows what the commands do.
struct command_host {
    // The name a command's failure is reported under; the command's own
    // keyword when not given.
    std::function<std::string(const std::string &keyword)> reporter;
    // After a command changed the terrain as a whole (the editor redraws).
    std::function<void()> terrain_changed;
    // After an open or save ("open", "save"), whether it was done.
    std::function<void(const std::string &keyword, const std::string &path, bool done)> file_done;
};

// How deep `run` may nest scripts that run scripts.
inline constexpr int run_depth_limit = 16;

// The terrain's file and edit actions as terrainscript commands, registered
// with the engine for the editor and vellacor-cli alike: smooth, new-terrain, open, save,
// import, export, export-image, undo, redo, seed, random-state, run,
// save-session, and "#" for a comment. They run under the engine's execution
// lock, like every line; each prints what it did, and a failure as one line
// under its reporter's name. Withdrawn again when this goes. While they are
// registered, the history asks the set's mask how it confines each run.
class terrain_commands
{
  public:
    terrain_commands(working_set &set, edit_history &history, command_host host = {});
    terrain_commands(const terrain_commands &) = delete;
    terrain_commands &operator=(const terrain_commands &) = delete;
    ~terrain_commands();

  private:
    class op;
    using body = std::function<void(terrainscript::engine &e, std::string &args)>;
    void add(const char *keyword, const char *usage, body run);

    std::string reporter(const std::string &keyword) const;
    void changed() const;
    // Every command with a file: its operand in quotation marks and what follows it.
    bool file_operand(terrainscript::engine &e, const char *keyword, std::string &args, std::string &path) const;
    // Says what failed; whether it was done.
    bool report(terrainscript::engine &e, const char *keyword, const action_result &result) const;
    void filed(const char *keyword, const std::string &path, bool done);
    void step(terrainscript::engine &e, const char *keyword, std::string &args, bool forward);
    void run_script(terrainscript::engine &e, const std::string &path);

    working_set &set_;
    edit_history &history_;
    terrain_actions actions_;
    command_host host_;
    int run_depth_ = 0;
    std::vector<std::pair<std::string, std::unique_ptr<op>>> ops_;
};

} // namespace v_gui
