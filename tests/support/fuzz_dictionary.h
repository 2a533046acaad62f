/*
 * Reads the dictionary from the source tree into a set, so repeated lines collapse into one, and
 * throws when the file cannot be opened.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>
#include <string>

// The lines of the engine fuzzer's dictionary, fuzz/engine.dict.
inline std::set<std::string> fuzz_dictionary_lines()
{
    std::ifstream in(std::filesystem::path(VELLACOR_SOURCE_DIR) / "fuzz" / "engine.dict");
    if (!in)
        throw std::runtime_error("cannot read fuzz/engine.dict");
    std::set<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.insert(line);
    return lines;
}
