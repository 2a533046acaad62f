/*
 * Formats text through a fixed stack buffer.
 */
#include "platform/format.h"

#include <algorithm>
#include <cstdio>

namespace platform
{

std::string format_1024(const char *format, va_list args)
{
    char buffer[1024];
    int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    if (n < 0)
        return {};
    // n is the uncut length: 3000 is clamped to 1023.
    return std::string(buffer, std::min(std::size_t(n), sizeof buffer - 1));
}

} // namespace platform
