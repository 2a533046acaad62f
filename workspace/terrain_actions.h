#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/image_buffer.h"
#include "terrain/io/exchange_format.h"
#include "terrain/io/terrain_maps.h"
#include "workspace/edit_history.h"
#include "workspace/working_set.h"

namespace v_gui
{

// What an action came to. When it failed, `error` is one line naming the file
// and the reason; callers put their own name in front of it.
struct action_result {
    bool done = false;
    std::string error;
    // One line worth telling although it succeeded (an import that left out
    // an engine size's repeated edge), else empty.
    std::string note;
};

struct export_result : action_result {
    terrainutil::export_range range{};
};

// "exported FILE: lowest L, highest H": how an export is reported, with the
// file named as the caller shows it.
std::string exported_text(const std::string &file, const terrainutil::export_range &range);

// A file as the undo steps and the editor's messages name it: without its folder.
std::string file_name_of(const std::string &path);

// The file and terrain actions of the editor and vellacor-cli, on a working
// set's terrain. With an edit history, each change of the terrain is one undo
// step: "smooth", "open FILE" and "import FILE", FILE being the file's name
// without its folder. A failed action leaves the terrain and any old file as
// they were.
//
// Call where no line or run can touch the terrain meanwhile: under the
// engine's execution lock, or before or after every line has run. Nothing is
// printed here; the callers say what happened, each in its own words.
class terrain_actions
{
  public:
    explicit terrain_actions(working_set &set, edit_history *history = nullptr);

    // Smooths the whole terrain.
    action_result smooth();
    // A flat terrain of `size`, as the program starts with it, as the step
    // "new terrain".
    action_result new_terrain(terrain_size size = {});
    // The heightmap file.
    action_result open(const std::string &path);
    action_result save(const std::string &path) const;
    // The exchange formats, by the file's extension.
    action_result import_heightmap(const std::string &path);
    action_result import_heightmap(const std::string &path, const terrainutil::import_range &range);
    export_result export_heightmap(const std::string &path) const;
    export_result export_heightmap(const std::string &path, const terrainutil::export_options &options) const;
    // A normal, slope or splat map of the terrain.
    action_result export_map(terrainutil::map_kind kind, const std::string &path,
                             const terrainutil::export_options &options) const;

    // The whole shaded terrain, one pixel a sample, as an 8-bit RGB PNG. The
    // shading is an image of its own, so a picture of the terrain on the
    // screen is left alone; it can be made first where only the writing is to
    // be guarded. The writing takes the image over.
    // shaded_image throws std::bad_alloc when there is no room for the image;
    // export_image reports it as no_room_for_image says.
    platform::image_buffer shaded_image() const;
    action_result export_image(const std::string &path) const;
    static action_result export_image(platform::image_buffer &&shaded, const std::string &path);
    static std::string no_room_for_image(const std::string &path);

    // The history's steps in effect as a script that rebuilds the terrain
    // (session_lines.h); refused without a history.
    action_result save_session(const std::string &path) const;

  private:
    // Runs `change`, as one step named `step` when there is a history, which
    // `lines` repeat.
    action_result record(const std::string &step, const std::string &lines,
                         const std::function<bool(std::string &error)> &change);
    // An import with `range`, or the default one when empty, as the step `lines` repeat.
    action_result import_noting(const std::string &path, const std::optional<terrainutil::import_range> &range,
                                const std::string &lines);

    working_set &set_;
    edit_history *history_;
};

} // namespace v_gui
