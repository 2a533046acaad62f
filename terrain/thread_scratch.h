#pragma once

#include <cstddef>
#include <vector>

namespace terrainutil
{

// Fields and rows a power of two long start at the same place in a page, so
// that a loop over several of them at once reads and writes them all through
// the same few sets of the cache. Rows of scratch, and fields kept together,
// this many floats apart beyond their length (a line and a quarter page) do
// not.
constexpr std::size_t cache_stagger = 16 + 1024 / 4;

// Working copies of rows, one buffer per thread, kept and reused from call to
// call: whoever holds it calls nothing else that takes it.
inline std::vector<float> &thread_scratch(std::size_t size)
{
    thread_local std::vector<float> rows;
    if (rows.size() < size)
        rows.resize(size);
    return rows;
}

} // namespace terrainutil
