#pragma once

#include <cstdint>
#include <string>

namespace terrainscript
{

// Values written as an assignment reads them back, exactly and briefly: the
// shortest text that round-trips, with the "." that makes a float a float
// (0.49, 6.0, not 0.48999998 or 6); strings in quotes; yes and no.
std::string literal(float v);
std::string literal(std::int32_t v);
std::string literal(const std::string &v);
std::string literal(bool v);

} // namespace terrainscript
