#pragma once

#include <cstddef>
#include <type_traits>

namespace terrainutil
{

// The column left of x, or right of it, on a row that wraps: where `Wrap` is
// false x is inside the row and nothing wraps, so that a loop over such
// columns can run several at once.
template <bool Wrap> inline std::size_t left_of(std::size_t x, std::size_t width)
{
    return Wrap && x == 0 ? width - 1 : x - 1;
}

template <bool Wrap> inline std::size_t right_of(std::size_t x, std::size_t width)
{
    return Wrap && x + 1 == width ? 0 : x + 1;
}

// Calls span(wrap, first, end) over the columns of a row: the two end columns
// with wrap std::true_type, the rest with std::false_type.
template <class Span> inline void for_spans(std::size_t width, const Span &span)
{
    span(std::true_type{}, 0, 1);
    if (width > 2)
        span(std::false_type{}, 1, width - 1);
    if (width > 1)
        span(std::true_type{}, width - 1, width);
}

} // namespace terrainutil
