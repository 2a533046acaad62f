#include "terrain/thermal_erosion.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "terrain/row_spans.h"
#include "terrain/thread_scratch.h"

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

// What leaves each sample of a row in all, and per unit of its excess drops.
// The excess drop from c to n is (h[c] - h[n]) - allowed, as the sender and
// each receiver compute it. Every value is worked out before the choice
// between them, so that the loop needs no branch.
template <bool Wrap>
void outflow_span(std::size_t first, std::size_t end, std::size_t width, const talus t, float rate,
                  const float *__restrict above, const float *__restrict row, const float *__restrict below,
                  float *__restrict outflow, float *__restrict leaving)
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
        outflow[x] = out;
        leaving[x] = sum > 0.0f ? share : 0.0f;
    }
}

// The new height of each sample of a row: what stays, and what comes in
// from each neighbour steeper above it than the talus.
template <bool Wrap>
void receive_span(std::size_t first, std::size_t end, std::size_t width, const talus t, const float *__restrict above,
                  const float *__restrict row, const float *__restrict below, const float *__restrict leaving_above,
                  const float *__restrict leaving_row, const float *__restrict leaving_below,
                  const float *__restrict outflow, float *__restrict next)
{
    for (std::size_t x = first; x < end; ++x) {
        float n[8], leaving[8];
        neighbours<Wrap>(x, width, above, row, below, n);
        neighbours<Wrap>(x, width, leaving_above, leaving_row, leaving_below, leaving);
        float v = row[x] - outflow[x];
        for (int i = 0; i < 8; ++i) {
            // This sample is the neighbour's neighbour 7 - i.
            const float e = (n[i] - row[x]) - t.allowed[7 - i];
            const float gained = v + leaving[i] * e;
            v = e > 0.0f ? gained : v;
        }
        next[x] = v;
    }
}

// Rows per band: about four bands per thread so that every core stays busy
// to the end, at least 8 rows so that the rows each band copies and works
// out twice stay few, at most 64 so that a band's rows of work stay in the
// core's cache.
std::uint32_t band_rows(std::uint32_t height, unsigned threads)
{
    return std::clamp<std::uint32_t>(height / (4 * std::max(1u, threads)), 8, 64);
}

// Where a band keeps the rows around it as the step found them.
enum halo_row { second_above, first_above, first_below, second_below, halo_rows };

} // namespace

// Bands of rows, twice over. The first pass keeps the two rows above and
// below each band as the step found them. The second rewrites each band in
// place a row at a time, from those rows and from its own rows not yet
// rewritten: the outflow of the row below, then the new heights of the row,
// which go back into the map once the row below no longer reads them.
void thermal_erosion::step(heightfield &hf, platform::worker_pool &workers)
{
    const std::uint32_t w = hf.width(), h = hf.height(), hm = h - 1;
    const std::uint32_t rows_per_band = band_rows(h, workers.threads());
    const std::size_t bands = (h + rows_per_band - 1) / rows_per_band;
    halo_.resize(bands * halo_rows * std::size_t(w));
    float *heights = hf.data();
    talus t;
    const float diagonal_slope = static_cast<float>(double(talus_slope_) * std::sqrt(2.0));
    for (int i = 0; i < 8; ++i)
        t.allowed[i] = diagonal[i] ? diagonal_slope : talus_slope_;

    const auto map_row = [&](std::int64_t y) { return heights + std::size_t(w) * (std::uint64_t(y) & hm); };
    const auto halo = [&](std::size_t band, std::int64_t which) {
        return halo_.data() + (band * halo_rows + std::size_t(which)) * w;
    };
    const auto band_span = [&](std::size_t band) {
        const auto first = std::int64_t(band) * rows_per_band;
        return std::pair{first, std::min<std::int64_t>(h, first + rows_per_band)};
    };

    workers.for_each(bands, [&](std::size_t band) {
        const auto [first, end] = band_span(band);
        std::copy_n(map_row(first - 2), w, halo(band, second_above));
        std::copy_n(map_row(first - 1), w, halo(band, first_above));
        std::copy_n(map_row(end), w, halo(band, first_below));
        std::copy_n(map_row(end + 1), w, halo(band, second_below));
    });

    workers.for_each(bands, [&](std::size_t band) {
        const std::pair<std::int64_t, std::int64_t> span = band_span(band);
        const std::int64_t first = span.first, end = span.second;
        // The heights of rows first - 2 to end + 1 as the step found them.
        const auto before = [&](std::int64_t y) -> const float * {
            if (y < first)
                return halo(band, second_above + (y - (first - 2)));
            if (y >= end)
                return halo(band, first_below + (y - end));
            return map_row(y);
        };
        // Outflow and leaving go round three rows each, new heights round two.
        const std::size_t pitch = w + cache_stagger;
        float *scratch = thread_scratch(8 * pitch).data();
        const auto outflow = [&](std::int64_t y) { return scratch + pitch * std::size_t((y - first + 3) % 3); };
        const auto leaving = [&](std::int64_t y) { return scratch + pitch * std::size_t(3 + (y - first + 3) % 3); };
        const auto next = [&](std::int64_t y) { return scratch + pitch * std::size_t(6 + (y - first) % 2); };
        const auto outflow_row = [&](std::int64_t y) {
            for_spans(w, [&](auto wrap, std::size_t from, std::size_t to) {
                outflow_span<wrap()>(from, to, w, t, rate_, before(y - 1), before(y), before(y + 1), outflow(y),
                                     leaving(y));
            });
        };
        outflow_row(first - 1);
        outflow_row(first);
        for (std::int64_t y = first; y < end; ++y) {
            outflow_row(y + 1);
            for_spans(w, [&](auto wrap, std::size_t from, std::size_t to) {
                receive_span<wrap()>(from, to, w, t, before(y - 1), before(y), before(y + 1), leaving(y - 1),
                                     leaving(y), leaving(y + 1), outflow(y), next(y));
            });
            if (y > first)
                std::copy_n(next(y - 1), w, map_row(y - 1));
        }
        std::copy_n(next(end - 1), w, map_row(end - 1));
    });
    hf.dirty = true;
}

} // namespace terrainutil
