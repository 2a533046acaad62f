#include "view/wrapped_rect.h"

namespace v_gui
{

namespace
{

struct span {
    std::int64_t first, last;
};

// first .. last on a wrapping axis of `side` samples: one span, or two when
// it crosses the end.
std::vector<span> wrapped_spans(std::int64_t first, std::int64_t last, std::uint32_t side)
{
    if (last < first)
        return {};
    const auto n = std::int64_t(side);
    if (last - first + 1 >= n)
        return {{0, n - 1}};
    const std::int64_t start = (first % n + n) % n, end = start + (last - first);
    if (end < n)
        return {{start, end}};
    return {{start, n - 1}, {0, end - n}};
}

} // namespace

std::vector<sample_rect> wrapped_pieces(const sample_rect &r, std::uint32_t width, std::uint32_t height)
{
    std::vector<sample_rect> pieces;
    const std::vector<span> rows = wrapped_spans(r.top, r.bottom, height);
    for (const span &x : wrapped_spans(r.left, r.right, width))
        for (const span &y : rows)
            pieces.push_back({x.first, y.first, x.last, y.last});
    return pieces;
}

} // namespace v_gui
