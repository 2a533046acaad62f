/*
 * Writes the terrain's history as script lines that can be run again: numbers that read back to
 * the same bits, the settings of tools, brush and mask as assignments, and file operands with a
 * checksum. run_lines(), brush_lines() and mask_lines_of() format their settings through
 * value_text(), which leaves floats to float_text(). file_step_lines() writes the checksum comment
 * that warn_if_changed() later compares with the file. session_script() puts a header before the
 * collected steps and joins them in order.
 */
#include "workspace/session_lines.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>
#include <zlib.h>

#include "platform/clock_seed.h"
#include "platform/conversions.h"
#include "platform/file.h"
#include "platform/random_state.h"
#include "script/object_manager.h"
#include "terrain/tools/tool_kinds.h"

namespace v_gui
{

namespace
{

// Shared by the writer and the reader of the comment; the closing blank belongs to it, as the
// digits are expected right behind.
constexpr const char *crc32_mark = "# crc32 ";

// How an assignment reads a float.
float read_back(const std::string &text)
{
    // Goes through a double, as the assignment does, so that float_text() tests its text against
    // the same two roundings.
    return platform::narrow_to_float(std::strtod(text.c_str(), nullptr));
}

// Without a point the assignment reads an integer: one goes before any exponent.
std::string with_point(std::string text)
{
    if (text.find('.') != std::string::npos)
        return text;
    // "1e+20" becomes "1.0e+20"; "6", "inf" and "nan" hold no "e" and get ".0" at the end.
    const std::string::size_type exponent = text.find('e');
    return exponent == std::string::npos ? text + ".0" : text.insert(exponent, ".0");
}

std::string chars_of(float value)
{
    // to_chars writes no terminating null, so the string is built from the two ends. It also
    // ignores the locale, which could otherwise put a comma for the point.
    std::array<char, 64> buffer;
    const auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value).ptr;
    return {buffer.data(), end};
}

std::string chars_of(double value, int precision)
{
    std::array<char, 64> buffer;
    const auto end =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::general, precision).ptr;
    return {buffer.data(), end};
}

} // namespace

std::string crc32_text(std::uint32_t value)
{
    // Eight digits and the null. The padding matters: 0x1f gives "0000001f", and
    // crc32_in_comment() takes nothing shorter than eight digits.
    std::array<char, 9> buffer;
    std::snprintf(buffer.data(), buffer.size(), "%08x", value);
    return buffer.data();
}

namespace
{

std::string value_text(const std::variant<float, std::int32_t, std::string, bool> &value)
{
    if (const float *f = std::get_if<float>(&value))
        return float_text(*f);
    if (const std::string *text = std::get_if<std::string>(&value))
        return "\"" + *text + "\"";
    if (const bool *b = std::get_if<bool>(&value))
        return *b ? "yes" : "no";
    // The integer is the one alternative left by now.
    return std::to_string(std::get<std::int32_t>(value));
}

std::string utc_now()
{
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    std::array<char, 32> buffer;
    return {buffer.data(), std::strftime(buffer.data(), buffer.size(), "%Y-%m-%d %H:%M:%S UTC", &utc)};
}

// A not-a-number with a payload, as strtod reads it back into a double whose
// narrowing keeps the sign and the payload: "nan(0xP).0", P in the double's
// place of the float's payload bits. The quiet bit is always set on reading.
std::string payload_nan_text(float value)
{
    // The mask keeps the 22 bits below the quiet bit. A double has 52 fraction bits and a float
    // 23, hence the shift by 29: the float 0x7fc00003 has payload 3 and gives "nan(0x60000000).0".
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
    std::array<char, 32> buffer;
    std::snprintf(buffer.data(), buffer.size(), "%snan(0x%llx).0", bits >> 31 ? "-" : "",
                  static_cast<unsigned long long>(bits & 0x3fffffu) << 29);
    return buffer.data();
}

} // namespace

std::string float_text(float value)
{
    // A not-a-number without a payload takes the ordinary way below and needs no hexadecimal part.
    if (std::isnan(value) && (std::bit_cast<std::uint32_t>(value) & 0x3fffffu) != 0)
        return payload_nan_text(value);
    // Compares bits, not values: a not-a-number never equals itself, and -0.0 equals 0.0 though
    // their signs differ.
    const auto same = [value](const std::string &text) {
        return std::bit_cast<std::uint32_t>(read_back(text)) == std::bit_cast<std::uint32_t>(value);
    };
    std::string text = with_point(chars_of(value));
    // Read as a double first and then narrowed, the shortest text can round
    // twice; more digits of the exact value always come back.
    for (int precision = 9; !same(text) && precision <= 17 && std::isfinite(value); ++precision)
        text = with_point(chars_of(double(value), precision));
    return text;
}

std::optional<std::string> quoted_path(const std::string &path)
{
    if (path.find_first_of("\"\n\r") != std::string::npos)
        return std::nullopt;
    return "\"" + path + "\"";
}

std::string unquotable_text(const std::string &path)
{
    return "cannot name " + path + " in a command line: it holds a quotation mark or a line break";
}

std::optional<std::uint32_t> file_crc32(const std::string &path)
{
    // Never waits on a FIFO or device: what is no regular file has no checksum.
    platform::file in;
    if (!platform::open_regular_file(path, in).empty())
        return std::nullopt;
    // Starts from zlib's initial value and feeds the file in pieces of up to 64 KiB, so it is
    // never held whole. An empty file gives 0, while a read error midway gives nothing rather than
    // the sum of a part.
    uLong crc = crc32(0, nullptr, 0);
    std::array<unsigned char, 1 << 16> buffer;
    for (;;) {
        const ssize_t n = in.read(buffer.data(), buffer.size());
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            return static_cast<std::uint32_t>(crc);
        crc = crc32(crc, buffer.data(), static_cast<uInt>(n));
    }
}

std::string double_text(double value)
{
    // Unlike float_text() it adds no point: 6.0 gives "6".
    std::array<char, 64> buffer;
    const auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value).ptr;
    return {buffer.data(), end};
}

std::string file_step_lines(const char *command, const std::string &path, const std::string &options)
{
    // Without an absolute path the one given is used. Normalising works on the text alone: from
    // /work, "maps/../m.png" becomes "/work/m.png".
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    const std::string named = error ? path : absolute.lexically_normal().string();
    std::string line = std::string(command) + " " + quoted_path(named).value_or("\"" + path + "\"");
    if (!options.empty())
        line += " " + options;
    // A file that cannot be read gets no comment, and warn_if_changed() then has nothing to
    // compare on replay.
    if (const auto crc = file_crc32(path))
        line += std::string(" ") + crc32_mark + crc32_text(*crc);
    return line + "\n";
}

std::optional<std::uint32_t> crc32_in_comment(const std::string &text)
{
    const std::string::size_type at = text.find(crc32_mark);
    if (at == std::string::npos)
        return std::nullopt;
    const char *digits = text.c_str() + at + std::char_traits<char>::length(crc32_mark);
    std::uint32_t crc = 0;
    const auto [end, failure] = std::from_chars(digits, text.c_str() + text.size(), crc, 16);
    // Exactly eight digits must have been read: seven or nine are refused, as is "0x" in front,
    // where reading stops at the "x". What follows the eighth digit is ignored if it is no
    // hexadecimal digit.
    if (failure != std::errc() || end != digits + 8)
        return std::nullopt;
    return crc;
}

void warn_if_changed(terrainscript::engine &e, const char *keyword, const std::string &path, const std::string &rest)
{
    const auto recorded = crc32_in_comment(rest);
    if (!recorded)
        return;
    const auto now = file_crc32(path);
    // Says nothing when the file cannot be read now; that is left to the command that loads it.
    if (now && *now != *recorded) {
        const std::string text = path + " is not the file the session read (crc32 " + crc32_text(*recorded) + ", now " +
                                 crc32_text(*now) + ")";
        // The text goes in as an argument and not as the format, so a percent sign in the path is
        // printed as it stands.
        e.printf("%s: %s\n", keyword, text.c_str());
        e.diagnose(false, "%s: %s", keyword, text.c_str());
    }
}

std::string run_lines(const char *tool)
{
    std::string lines = std::string("# ") + tool + "\n";
    // Both lines describe the generator at this moment; a random number drawn between here and the
    // run would make the replay differ.
    lines += "seed " + std::to_string(platform::next_clock_seed()) + "\n";
    lines += "random-state \"" + platform::hex_text(platform::save_random_state()) + "\"\n";
    lines += std::string("use \"") + tool + "\"\n";
    const terraintool::tool_kind *kind = terraintool::kind_named(tool);
    // The cast gives null for a missing object as well as for one of another type. In both cases
    // the property block is left out and the other lines are still written.
    const auto *object = dynamic_cast<const terraintool::tool_base *>(terrainscript::objectmgr()->findobject(tool));
    if (kind && object) {
        lines += "properties\n";
        for (const terraintool::field_value &field : kind->values(*object))
            lines += std::string("\"") + field.property + "\" = " + value_text(field.value) + "\n";
        lines += "end-properties\n";
    }
    return lines + "apply\nrelease\n";
}

std::string brush_lines(const char *command, const std::vector<terraintool::field_value> &brush_values,
                        const std::string &points)
{
    std::string lines = std::string("# ") + command + "\nuse \"brush\"\nproperties\n";
    for (const terraintool::field_value &field : brush_values)
        lines += std::string("\"") + field.property + "\" = " + value_text(field.value) + "\n";
    // The brush is set and released before the command runs. With "stroke" and the points "10,20
    // 30,40" the last line is "stroke 10,20 30,40". No seed or random state is written, unlike in
    // run_lines().
    return lines + "end-properties\nrelease\n" + command + " " + points + "\n";
}

mask_lines mask_lines_of(const terrainutil::mask &mask, std::uint32_t width, std::uint32_t height,
                         const std::shared_ptr<const std::string> &painted)
{
    if (!mask.active())
        return {unmasked_lines, nullptr};
    std::string properties = "use \"mask\"\nproperties\n";
    for (const terraintool::field_value &field : terrainutil::mask::properties().values(mask))
        properties += std::string("\"") + field.property + "\" = " + value_text(field.value) + "\n";
    properties += "end-properties\nrelease\n";
    // From here on `painted` in the result is not null, which tells a run that read the layer from
    // one that did not.
    if (mask.source != "painted")
        return {std::move(properties), nullptr};
    // A layer painted on a map of another size confines as nothing painted.
    static const auto nothing = std::make_shared<const std::string>();
    // Widened before multiplying: in 32 bits 65536 x 65536 would wrap to 0 and match an empty
    // layer.
    const bool fits = mask.painted().size() == std::size_t(width) * height;
    return {std::move(properties), fits && painted ? painted : nothing};
}

namespace
{

// Serves as a mark as well as a comment: starts_new_terrain() knows such a step by this exact text
// at its start, so the writer and the test must share it.
constexpr std::string_view new_terrain_comment = "# new terrain: the steps before it are left out\n";

} // namespace

std::string new_terrain_lines(terrain_size size)
{
    return std::string(new_terrain_comment) + "new-terrain " + terrain_size_text(size) + "\n";
}

bool starts_new_terrain(const std::string &lines)
{
    return lines.starts_with(new_terrain_comment);
}

std::string session_script(const std::vector<std::string> &steps)
{
    // The version is joined on as an adjacent string literal, so the macro must expand to one.
    std::string script = "# vellacor " VELLACOR_VERSION " session script, saved " + utc_now() + "\n";
    script += "# rebuilds the terrain from a flat start: vellacor-cli --save FILE this-script\n";
    // Nothing is put between the steps, so each must end with its own line feed.
    for (const std::string &step : steps)
        script += step;
    return script;
}

} // namespace v_gui
