#pragma once

#include <string>

#include "shell/be_window.h"

namespace v_gui
{

// What the FILE named on the editor's command line becomes, by its extension.
enum class startup_action {
    open_heightmap,  // anything else: the heightmap file format
    import_exchange, // .png, .r16, .r32, .pgm
    run_script,      // .ts: terrainscript
};

startup_action startup_action_for(const std::string &path);

// Opens, imports or runs `path` in `editor` as File → Open, File → Import or
// lines typed into the console would. A file that cannot be read is reported
// in the console and leaves the terrain as it was.
void start_with_file(beWindow &editor, const std::string &path);

} // namespace v_gui
