#pragma once

#include <cstddef>
#include <vector>

namespace terrainutil
{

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
