#include "harness_rules.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "script/object_manager.h"
#include "small_runs.h"
#include "terrain/heightfield.h"
#include "terrain/io/exchange_format.h"
#include "terrain/io/export_options.h"
#include "terrain/tools/tool_base.h"
#include "workspace/quoted_operand.h"
#include "workspace/terrain_size.h"

namespace
{

// Under the sanitizers a mesh export takes a second at 256 x 256, a tool run
// a tenth at 128 x 128, and an input may hold hundreds of lines.
constexpr std::uint32_t largest_terrain_side = 128;
constexpr std::uint32_t largest_export_side = largest_terrain_side + 1;
constexpr std::uint32_t most_tiles = 16;
// What one input may spend, all its lines together.
constexpr int most_exports = 2;
constexpr std::uint64_t most_run_samples = 16 * 64 * 64;
constexpr double most_painted_samples = 4e6;

using reason = std::optional<std::string>;

// What the input's lines have spent so far.
struct spending {
    int exports = 0;
    std::uint64_t run_samples = 0;
    double painted_samples = 0;
};

std::string limit_text(double limit)
{
    return std::to_string(std::uint64_t(limit));
}

std::string in_quotes(const std::string &text)
{
    return '"' + text + '"';
}

reason not_plain(const std::string &name)
{
    return in_quotes(name) + " is not a plain file name";
}

// The operand in quotation marks that starts a file command's arguments, as
// a file in `files`, and what follows it.
struct file_operand {
    std::string path, rest;
};

// Nothing in `operand` when there is no operand: the command refuses the line itself.
reason take_file(const harness_files &files, const std::string &args, std::optional<file_operand> &operand)
{
    std::string rest = args;
    const std::optional<std::string> name = v_gui::take_quoted_operand(rest);
    if (!name)
        return std::nullopt;
    const std::optional<std::string> path = files.inside(*name);
    if (!path)
        return not_plain(*name);
    operand = {*path, rest};
    return std::nullopt;
}

reason file_into(const harness_files &files, std::string &args)
{
    std::optional<file_operand> operand;
    const reason refused = take_file(files, args, operand);
    if (operand)
        args = ' ' + in_quotes(operand->path) + operand->rest;
    return refused;
}

// Counts a line that writes an export; refused past the input's allowance.
reason one_more_export(spending &spent)
{
    if (++spent.exports > most_exports)
        return "more than " + std::to_string(most_exports) + " exports in one input";
    return std::nullopt;
}

// Counts a tool run or smooth over the whole terrain.
reason one_more_run(spending &spent)
{
    const terrainutil::heightfield &hf = *hfMgr();
    spent.run_samples += std::uint64_t(hf.width()) * hf.height();
    if (spent.run_samples > most_run_samples)
        return "runs over more than " + limit_text(most_run_samples) + " samples in one input";
    return std::nullopt;
}

// Counts the samples a painting line visits.
reason painted(spending &spent, const terrainutil::brush &brush, const std::string &args)
{
    spent.painted_samples += brush_samples(brush, args);
    if (spent.painted_samples > most_painted_samples)
        return "painting more than " + limit_text(most_painted_samples) + " samples in one input";
    return std::nullopt;
}

// The words after the path of an export: the maps it names beside it go into
// `files` too; sizes that would take long are refused, and so is an export
// past the input's allowance. Options the command refuses are handed on.
reason export_words_into(const harness_files &files, const std::string &path, std::vector<std::string> &words,
                         spending &spent)
{
    static constexpr std::string_view map_options[] = {"normal-map", "slope-map", "splat-map"};
    // Paired with their values as parse_export_options pairs them.
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string::size_type equals = words[i].find('=');
        const std::string name = words[i].substr(0, equals);
        const terrainutil::export_option *option = terrainutil::find_export_option(name);
        if (!option)
            break;
        if (!option->takes_value || equals != std::string::npos || i + 1 < words.size()) {
            std::string &word = option->takes_value && equals == std::string::npos ? words[++i] : words[i];
            if (std::find(std::begin(map_options), std::end(map_options), name) == std::end(map_options))
                continue;
            const std::string::size_type start = equals == std::string::npos ? 0 : equals + 1;
            const std::string value = word.substr(start);
            if (value.empty())
                continue;
            const std::optional<std::string> inside = files.inside(value);
            if (!inside)
                return not_plain(value);
            word = word.substr(0, start) + *inside;
        }
    }
    terrainutil::export_options options;
    std::string error;
    if (!terrainutil::parse_export_options(words, options, error, "") ||
        !terrainutil::check_export_options(options, path, "").empty() || !terrainutil::exchange_format_of(path))
        return std::nullopt;
    if (options.size && *options.size > largest_export_side)
        return "export-size above " + std::to_string(largest_export_side);
    if (std::uint64_t(options.tiles_x) * options.tiles_y > most_tiles)
        return "more than " + std::to_string(most_tiles) + " tiles";
    return one_more_export(spent);
}

reason export_into(const harness_files &files, std::string &args, spending &spent)
{
    std::optional<file_operand> operand;
    if (const reason refused = take_file(files, args, operand); refused || !operand)
        return refused;
    std::optional<std::vector<std::string>> words = v_gui::operand_words(operand->rest);
    if (!words) {
        args = ' ' + in_quotes(operand->path) + operand->rest;
        return std::nullopt;
    }
    if (const reason refused = export_words_into(files, operand->path, *words, spent))
        return refused;
    // A word in quotation marks holds none, so each reads back as it was.
    args = ' ' + in_quotes(operand->path);
    for (const std::string &word : *words)
        args += ' ' + (word.find('"') == std::string::npos ? in_quotes(word) : word);
    return std::nullopt;
}

reason large_terrain(const std::string &args)
{
    const std::string::size_type start = args.find_first_not_of(" \t\r\n");
    const std::string operand =
        start == std::string::npos ? std::string() : args.substr(start, args.find_last_not_of(" \t\r\n") + 1 - start);
    const std::optional<v_gui::terrain_size> size = v_gui::parse_terrain_size(operand);
    if (size && (size->width > largest_terrain_side || size->height > largest_terrain_side))
        return "a side above " + std::to_string(largest_terrain_side);
    return std::nullopt;
}

} // namespace

void guard_workspace_commands(command_guards &guards, const harness_files &files, const terrainutil::brush &brush)
{
    for (const char *keyword : {"open", "save", "import", "save-session", "run", "mask-save", "mask-load"})
        guards.guard(keyword, [&files](std::string &args) { return file_into(files, args); });
    const auto spent = std::make_shared<spending>();
    guards.guard("export", [&files, spent](std::string &args) { return export_into(files, args, *spent); });
    guards.guard("export-image", [&files, spent](std::string &args) {
        const reason refused = file_into(files, args);
        return refused ? refused : one_more_export(*spent);
    });
    guards.guard("new-terrain", [](std::string &args) { return large_terrain(args); });
    guards.guard("smooth", [spent](std::string &) { return one_more_run(*spent); });
    guards.guard("apply", [spent](std::string &) {
        terrainscript::engine &e = *terrainscript::scriptengine();
        terrainscript::script_object *object = terrainscript::objectmgr()->findobject(e.current_object());
        if (!dynamic_cast<terraintool::tool_base *>(object))
            return reason();
        keep_run_small(object);
        return one_more_run(*spent);
    });
    for (const char *keyword : {"stroke", "mask-paint", "mask-erase"})
        guards.guard(keyword, [&brush, spent](std::string &args) { return painted(*spent, brush, args); });
}
