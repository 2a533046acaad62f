#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

// Programs nobody here wrote, run on what we write. scripts/deps installs them.
struct tool_result {
    int status = -1;
    std::string output;
};

// Runs a shell command, its standard error joined to its output.
inline tool_result run_tool(const std::string &command)
{
    tool_result result;
    FILE *pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return result;
    std::array<char, 4096> buffer;
    for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;)
        result.output.append(buffer.data(), n);
    result.status = ::pclose(pipe);
    return result;
}

inline bool have_tool(const std::string &name)
{
    return run_tool("command -v " + name).status == 0;
}

// The number after `label` in `text`, or NaN when it is missing.
inline double number_after(const std::string &text, const std::string &label)
{
    const std::string::size_type at = text.find(label);
    return at == std::string::npos ? std::nan("") : std::strtod(text.c_str() + at + label.size(), nullptr);
}

using point = std::array<double, 3>;

// The three numbers in parentheses after `label`, as assimp prints a point.
inline point point_after(const std::string &text, const std::string &label)
{
    point p{NAN, NAN, NAN};
    const std::string::size_type at = text.find(label);
    if (at != std::string::npos)
        std::istringstream(text.substr(text.find('(', at) + 1)) >> p[0] >> p[1] >> p[2];
    return p;
}
