/*
 * Changes, reads and writes the working set's terrain as a whole and returns each outcome as a
 * value, with failure text filled in by whatever did the work. Changes of the terrain go through
 * record, which hands them to the edit history when there is one and runs them directly otherwise.
 * Saves, exports and pictures only read the terrain and leave no step. Saving a session needs a
 * history, because its script is built from the lines recorded with each step.
 */
#include "workspace/terrain_actions.h"

#include <cerrno>
#include <filesystem>
#include <new>
#include <optional>
#include <utility>

#include "platform/atomic_write.h"
#include "terrain/io/heightmap_file.h"
#include "view/png_writer.h"
#include "workspace/session_lines.h"

namespace v_gui
{

// A path that ends in a separator has no file name, so the result is then empty.
std::string file_name_of(const std::string &path)
{
    return std::filesystem::path(path).filename().string();
}

std::string exported_text(const std::string &file, const terrainutil::export_range &range)
{
    return "exported " + file + ": " + terrainutil::range_text(range);
}

terrain_actions::terrain_actions(working_set &set, edit_history *history) : set_(set), history_(history) {}

// The change writes its failure text straight into the result that is returned, so the history
// only has to pass on whether the attempt succeeded. Without a history, step and lines go unused.
action_result terrain_actions::record(const std::string &step, const std::string &lines,
                                      const std::function<bool(std::string &)> &change)
{
    action_result result;
    const auto attempt = [&] { return change(result.error); };
    result.done = history_ ? history_->record(step, *set_.hf, attempt, lines) : attempt();
    return result;
}

action_result terrain_actions::smooth()
{
    terrainutil::heightfield &hf = *set_.hf;
    return record("smooth", "smooth\n", [&](std::string &) {
        // The rectangle runs from the origin to the full width and height, so it takes in the
        // whole terrain.
        hf.smooth(0, 0, float(hf.width()), float(hf.height()));
        return true;
    });
}

action_result terrain_actions::new_terrain(terrain_size size)
{
    return record("new terrain", new_terrain_lines(size), [&](std::string &error) {
        // Caught inside the change, so running out of memory comes back as an ordinary failed
        // attempt and not as an exception passing through the history. If flat_terrain throws, the
        // assignment has not happened and the old terrain is still there.
        try {
            *set_.hf = flat_terrain(size);
        } catch (const std::bad_alloc &) {
            error = "not enough memory for a terrain of " + std::to_string(size.width) + " x " +
                    std::to_string(size.height) + " samples";
            return false;
        }
        return true;
    });
}

action_result terrain_actions::open(const std::string &path)
{
    // The script lines are built before the file is read, and only when a history will keep them.
    return record("open " + file_name_of(path), history_ ? file_step_lines("open", path) : "",
                  [&](std::string &error) { return terrainutil::open_heightmap(*set_.hf, path, error); });
}

action_result terrain_actions::save(const std::string &path) const
{
    action_result result;
    result.done = terrainutil::save_heightmap(*set_.hf, path, result.error);
    return result;
}

action_result terrain_actions::import_heightmap(const std::string &path)
{
    return import_noting(path, std::nullopt, history_ ? file_step_lines("import", path) : "");
}

action_result terrain_actions::import_heightmap(const std::string &path, const terrainutil::import_range &range)
{
    // Worded as the import command reads it after the path, so the recorded line repeats the
    // import with the same range.
    const std::string options = "range " + double_text(range.lowest) + "," + double_text(range.highest);
    return import_noting(path, range, history_ ? file_step_lines("import", path, options) : "");
}

action_result terrain_actions::import_noting(const std::string &path,
                                             const std::optional<terrainutil::import_range> &range,
                                             const std::string &lines)
{
    // The change can hand back only an error, so the note travels through this local. It is passed
    // on only after success, and a failed import carries none.
    std::string note;
    action_result result = record("import " + file_name_of(path), lines, [&](std::string &error) {
        return terrainutil::import_heightmap_noting(*set_.hf, path, range, error, note);
    });
    if (result.done)
        result.note = std::move(note);
    return result;
}

export_result terrain_actions::export_heightmap(const std::string &path) const
{
    return export_heightmap(path, {});
}

export_result terrain_actions::export_heightmap(const std::string &path,
                                                const terrainutil::export_options &options) const
{
    export_result result;
    // The meshes' texture: the shaded image of the whole terrain, one pixel a sample.
    const terrainutil::texture_source texture = [&] {
        // Shading waits until the exporter asks for the texture.
        const platform::image_buffer image = shaded_image();
        return encode_png(image, image.width(), image.height());
    };
    result.done = terrainutil::export_heightmap(*set_.hf, path, options, texture, result.range, result.error);
    return result;
}

action_result terrain_actions::export_map(terrainutil::map_kind kind, const std::string &path,
                                          const terrainutil::export_options &options) const
{
    action_result result;
    result.done = terrainutil::export_map(*set_.hf, kind, path, options, result.error);
    return result;
}

platform::image_buffer terrain_actions::shaded_image() const
{
    const float width = float(set_.hf->width()), height = float(set_.hf->height());
    // The buffer is given by its last pixel and the shading by the full size: for 1024 samples a
    // side, 1023 and 1024.
    platform::image_buffer image({0, 0, width - 1, height - 1});
    set_.shader.Shade(&image, set_.hf.get(), {0, 0, width, height});
    return image;
}

action_result terrain_actions::export_image(const std::string &path) const
{
    // The optional lets the image be made inside the try block and still be there for the writing
    // after it.
    std::optional<platform::image_buffer> shaded;
    try {
        shaded.emplace(shaded_image());
    } catch (const std::bad_alloc &) {
        return {false, no_room_for_image(path), {}};
    }
    return export_image(std::move(*shaded), path);
}

std::string terrain_actions::no_room_for_image(const std::string &path)
{
    return "cannot write " + path + ": not enough memory for the shaded image";
}

action_result terrain_actions::export_image(platform::image_buffer &&shaded, const std::string &path)
{
    action_result result;
    // Both sizes are read before the image is moved from; afterwards they could no longer be
    // relied on.
    const int width = shaded.width(), height = shaded.height();
    result.done = write_png(std::move(shaded), width, height, path, result.error);
    return result;
}

action_result terrain_actions::save_session(const std::string &path) const
{
    action_result result;
    if (!history_) {
        result.error = "cannot write " + path + ": no edit history is kept";
        return result;
    }
    // The script is complete in memory before the file is begun.
    const std::string script = session_script(history_->lines_in_effect());
    const std::string reason = platform::write_beside_then_rename(path, [&script](platform::file &out) -> std::string {
        // Cleared first, so that a failed write is not explained by an error left over from an
        // earlier call.
        errno = 0;
        if (!out.write_all(script.data(), script.size()))
            return platform::describe_error(errno);
        return {};
    });
    // The writer answers with a reason, and an empty one means the file was written.
    result.done = reason.empty();
    if (!result.done)
        result.error = "cannot write " + path + ": " + reason;
    return result;
}

} // namespace v_gui
