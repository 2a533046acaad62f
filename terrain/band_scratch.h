#pragma once

#include <cstddef>
#include <vector>

namespace terrainutil
{

// Rows of one band's working copies, kept by each thread and reused from
// step to step.
inline std::vector<float> &band_scratch(std::size_t size)
{
    thread_local std::vector<float> rows;
    if (rows.size() < size)
        rows.resize(size);
    return rows;
}

} // namespace terrainutil
