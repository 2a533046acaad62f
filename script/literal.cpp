#include "script/literal.h"

#include <charconv>
#include <cmath>

namespace terrainscript
{

std::string literal(float v)
{
    // "inf" and "nan" have no "." to add: they would read as the integer 0.
    char text[64];
    const auto end = std::to_chars(text, text + sizeof text, v, std::chars_format::fixed).ptr;
    std::string written(text, end);
    if (std::isfinite(v) && written.find('.') == std::string::npos)
        written += ".0";
    return written;
}

std::string literal(std::int32_t v)
{
    return std::to_string(v);
}

std::string literal(const std::string &v)
{
    return "\"" + v + "\"";
}

std::string literal(bool v)
{
    return v ? "yes" : "no";
}

} // namespace terrainscript
