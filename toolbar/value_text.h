#pragma once

#include <cstdio>
#include <string>

namespace v_toolbar
{

// A value as the palette shows it: fixed, two decimals.
inline std::string two_decimals(float v)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", double(v));
    return text;
}

} // namespace v_toolbar
