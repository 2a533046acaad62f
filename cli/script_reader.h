#pragma once

#include <string>
#include <vector>

namespace cli
{

// A line of a script and where it stands, as "mountain.ts:12" ("-" for
// standard input).
struct script_line {
    std::string text;
    std::string where;
};

// Reads every script (standard input for "-", or when there are none) and
// appends its lines to `lines`, each ending with exactly one line feed; lines
// of nothing but spaces, tabs and carriage returns are left out. On a read
// failure returns false with `error` naming the script and the reason.
bool read_scripts(const std::vector<std::string> &paths, std::vector<script_line> &lines, std::string &error);

} // namespace cli
