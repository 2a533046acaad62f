#pragma once

#include <cstdarg>
#include <string>

namespace platform
{

// Formats as vsnprintf into a 1024-byte buffer: longer results are cut at 1023
// characters, never written past it. An encoding error gives the empty string.
std::string format_1024(const char *format, va_list args);

} // namespace platform
