#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "terrain/tools/tool_description.h"

namespace v_gui
{

// The terrainscript lines that repeat the run the tool `tool` (a script name)
// is about to make: the next clock seed and the generator's state, then every
// working value of the tool, then apply. Call right before the run, under the
// engine's execution lock.
std::string run_lines(const char *tool);

// The lines that repeat a stroke along `points`: every property of the brush
// `brush_values` (its working values), then the stroke.
std::string stroke_lines(const std::vector<terraintool::field_value> &brush_values, const std::string &points);

// A float as an assignment reads it back, bit for bit: always with a point,
// the shortest such text ("6.0", "0.1", "1.0e-07", "inf.").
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

// The lines of a new terrain: a flat start, so the session leaves out
// everything before it.
inline constexpr const char *new_terrain_lines = "# new terrain: the steps before it are left out\n";

// A session script: a header naming the program and the date, then each
// step's lines.
std::string session_script(const std::vector<std::string> &steps);

} // namespace v_gui
