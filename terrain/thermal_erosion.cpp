#include "terrain/thermal_erosion.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "terrain/row_spans.h"
#include "terrain/wrapped_grid.h"

namespace terrainutil
{

namespace
{

// The eight neighbours in the order (-1, -1), (0, -1), (1, -1), (-1, 0),
// (1, 0), (-1, 1), (0, 1), (1, 1): neighbour i sits opposite neighbour 7 - i.
constexpr bool diagonal[8] = {true, false, true, false, false, true, false, true};

// The largest drop to each neighbour that stays, in the order above.
struct talus {
    float allowed[8];
};

// The values of the eight neighbours of x in the rows above, at and below.
template <bool Wrap>
inline void neighbours(std::size_t x, std::size_t width, const float *above, const float *row, const float *below,
                       float (&n)[8])
{
    const std::size_t xl = left_of<Wrap>(x, width), xr = right_of<Wrap>(x, width);
    n[0] = above[xl], n[1] = above[x], n[2] = above[xr], n[3] = row[xl];
    n[4] = row[xr], n[5] = below[xl], n[6] = below[x], n[7] = below[xr];
}

// What stays of each sample of a row once its share has left, and what
// leaves per unit of its excess drops.
// The excess drop from c to n is (h[c] - h[n]) - allowed, as the sender and
// each receiver compute it. Every value is worked out before the choice
// between them, so that the loop needs no branch.
template <bool Wrap>
void outflow_span(std::size_t first, std::size_t end, std::size_t width, const talus t, float rate,
                  const float *__restrict above, const float *__restrict row, const float *__restrict below,
                  float *__restrict stays, float *__restrict leaving)
{
    for (std::size_t x = first; x < end; ++x) {
        float n[8];
        neighbours<Wrap>(x, width, above, row, below, n);
        float most = 0.0f, sum = 0.0f;
        for (int i = 0; i < 8; ++i) {
            const float e = (row[x] - n[i]) - t.allowed[i];
            const bool steep = e > 0.0f;
            const float added = sum + e, larger = std::max(most, e);
            sum = steep ? added : sum;
            most = steep ? larger : most;
        }
        const float out = rate * 0.5f * most;
        const float share = out / sum;
        stays[x] = row[x] - out;
        leaving[x] = sum > 0.0f ? share : 0.0f;
    }
}

// The new height of each sample of a row, written over what stays of it:
// that and what comes in from each neighbour steeper above it than the talus.
template <bool Wrap>
void receive_span(std::size_t first, std::size_t end, std::size_t width, const talus t, const float *__restrict above,
                  const float *__restrict row, const float *__restrict below, const float *__restrict leaving_above,
                  const float *__restrict leaving_row, const float *__restrict leaving_below, float *__restrict next)
{
    for (std::size_t x = first; x < end; ++x) {
        float n[8], leaving[8];
        neighbours<Wrap>(x, width, above, row, below, n);
        neighbours<Wrap>(x, width, leaving_above, leaving_row, leaving_below, leaving);
        float v = next[x];
        for (int i = 0; i < 8; ++i) {
            // This sample is the neighbour's neighbour 7 - i.
            const float e = (n[i] - row[x]) - t.allowed[7 - i];
            const float gained = v + leaving[i] * e;
            v = e > 0.0f ? gained : v;
        }
        next[x] = v;
    }
}

} // namespace

void thermal_erosion::step(heightfield &hf, platform::worker_pool &workers)
{
    const wrapped_grid grid{hf.width(), hf.height()};
    leaving_.resize(grid.size());
    next_.resize(grid.size());
    const float *h = hf.data();
    talus t;
    const float diagonal_slope = static_cast<float>(double(talus_slope_) * std::sqrt(2.0));
    for (int i = 0; i < 8; ++i)
        t.allowed[i] = diagonal[i] ? diagonal_slope : talus_slope_;

    const std::size_t w = grid.width;
    const std::uint32_t hm = grid.height - 1;
    const auto at = [&](const float *field, std::uint32_t y) { return field + w * (y & hm); };
    for_each_row_band(workers, grid.height, [&](std::uint32_t first, std::uint32_t end) {
        for (std::uint32_t y = first; y < end; ++y)
            for_spans(w, [&](auto wrap, std::size_t from, std::size_t to) {
                outflow_span<wrap()>(from, to, w, t, rate_, at(h, y - 1), at(h, y), at(h, y + 1), next_.data() + w * y,
                                     leaving_.data() + w * y);
            });
    });
    for_each_row_band(workers, grid.height, [&](std::uint32_t first, std::uint32_t end) {
        for (std::uint32_t y = first; y < end; ++y)
            for_spans(w, [&](auto wrap, std::size_t from, std::size_t to) {
                receive_span<wrap()>(from, to, w, t, at(h, y - 1), at(h, y), at(h, y + 1), at(leaving_.data(), y - 1),
                                     at(leaving_.data(), y), at(leaving_.data(), y + 1), next_.data() + w * y);
            });
    });
    std::copy(next_.begin(), next_.end(), hf.data());
    hf.dirty = true;
}

} // namespace terrainutil
