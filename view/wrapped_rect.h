#pragma once

#include <cstdint>
#include <vector>

namespace v_gui
{

// Whole samples l .. r and t .. b, both ends included.
struct sample_rect {
    std::int64_t left = 0, top = 0, right = -1, bottom = -1;
    friend bool operator==(const sample_rect &, const sample_rect &) = default;
};

// The samples of `r`, which may reach past the edges, as at most four pieces
// inside the width x height terrain that wraps on both axes: a rectangle
// across an edge is cut there instead of growing to the whole terrain.
std::vector<sample_rect> wrapped_pieces(const sample_rect &r, std::uint32_t width, std::uint32_t height);

} // namespace v_gui
