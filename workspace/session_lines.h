#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "script/engine.h"
#include "terrain/sculpt/mask.h"
#include "terrain/tools/tool_description.h"
#include "workspace/terrain_size.h"

namespace v_gui
{

// The terrainscript lines that repeat the run the tool `tool` (a script name)
// is about to make: the next clock seed and the generator's state, then every
// working value of the tool, then apply. Call right before the run, under the
// engine's execution lock.
std::string run_lines(const char *tool);

// The lines that repeat a line painting with the brush along `points`
// (`command` is "stroke", "mask-paint" or "mask-erase"): every property of the
// brush `brush_values` (its working values), then the command.
std::string brush_lines(const char *command, const std::vector<terraintool::field_value> &brush_values,
                        const std::string &points);

// The mask as a run found it, as lines that set it so.
struct mask_lines {
    // Every working value of the mask; only its source while that is "none".
    std::string properties;
    // For a run that read the painted layer, the lines that paint it from
    // nothing (empty: nothing painted); null for one that did not. Shared
    // by every run that read the same layer.
    std::shared_ptr<const std::string> painted;
};

// How `mask` confines a run on a map of width x height; `painted` paints its
// painted layer from nothing.
mask_lines mask_lines_of(const terrainutil::mask &mask, std::uint32_t width, std::uint32_t height,
                         const std::shared_ptr<const std::string> &painted);

// The lines of a mask no run has changed, as a replay from a flat start has it.
inline constexpr const char *unmasked_lines = "use \"mask\"\nset \"source\" = \"none\"\nrelease\n";

// A float as an assignment reads it back, bit for bit: always with a point,
// the shortest such text ("6.0", "0.1", "1.0e-07", "inf.0"); a not-a-number
// with its sign and payload ("nan.0", "-nan(0x20000000).0"), where a
// signalling one, which no assignment makes, comes back quiet.
std::string float_text(float value);

// The path between quotation marks, as a command's operand; nothing for a
// path a line cannot hold (a quotation mark or a line break in it).
std::optional<std::string> quoted_path(const std::string &path);
// Why such a path cannot be an operand, in one line without a line feed.
std::string unquotable_text(const std::string &path);

// The CRC-32 of the whole file; nothing when it cannot be read.
std::optional<std::uint32_t> file_crc32(const std::string &path);

// `command "PATH" # crc32 XXXXXXXX`, with the path made absolute, so a replay
// from elsewhere reads the same file and can tell when it has changed.
// `options`, when given, go between the path and the comment.
std::string file_step_lines(const char *command, const std::string &path, const std::string &options = {});

// A double as strtod reads it back, bit for bit: the shortest such text.
std::string double_text(double value);
// Eight lower-case hexadecimal digits.
std::string crc32_text(std::uint32_t crc);
// The checksum in such a comment ("# crc32 XXXXXXXX"), or nothing.
std::optional<std::uint32_t> crc32_in_comment(const std::string &text);
// Says under `keyword`, as a warning, when the file at `path` is not the one
// whose checksum the comment in `rest` records.
void warn_if_changed(terrainscript::engine &e, const char *keyword, const std::string &path, const std::string &rest);

// The lines of a new terrain of `size`: a flat start, so the session leaves
// out everything before it.
std::string new_terrain_lines(terrain_size size);
// Whether a step's lines start a new terrain.
bool starts_new_terrain(const std::string &lines);

// A session script: a header naming the program and the date, then each
// step's lines.
std::string session_script(const std::vector<std::string> &steps);

} // namespace v_gui
