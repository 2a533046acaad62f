#include "terrain/hydraulic_erosion.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "terrain/row_spans.h"
#include "terrain/thread_scratch.h"

namespace terrainutil
{

namespace
{

// Flux gained per step per unit of level difference: the pipe's section,
// gravity and the time step over the pipe's length. A quarter at most, or
// four pipes could drain more than a level difference.
constexpr float pipe_gain = 0.2f;
// Flat ground still carries a little.
constexpr float minimum_tilt = 0.05f;
// Rows per band of work: enough bands to keep every core busy, few enough
// that the rows kept for the neighbouring bands cost little.
constexpr std::uint32_t band_rows = 16;

enum pipe { left, right, up, down };
// The rows of a band that its neighbours need as they were when the step began.
enum edge_row { first_ground, last_ground, first_concentration, last_concentration, edge_rows };

// New flux out of each sample of a row, from the levels of the step before.
// Every value is worked out before the choice between them, so that the loop
// needs no branch.
template <bool Wrap>
void pipes_span(std::size_t first, std::size_t end, std::size_t width, float rain, const float *__restrict ground_above,
                const float *__restrict ground, const float *__restrict ground_below,
                const float *__restrict water_above, const float *__restrict water, const float *__restrict water_below,
                float *__restrict to_left, float *__restrict to_right, float *__restrict to_up,
                float *__restrict to_down)
{
    for (std::size_t x = first; x < end; ++x) {
        const std::size_t xl = left_of<Wrap>(x, width), xr = right_of<Wrap>(x, width);
        const float depth = water[x] + rain;
        const float level = ground[x] + depth;
        const float neighbour[4] = {ground[xl] + (water[xl] + rain), ground[xr] + (water[xr] + rain),
                                    ground_above[x] + (water_above[x] + rain),
                                    ground_below[x] + (water_below[x] + rain)};
        const float before[4] = {to_left[x], to_right[x], to_up[x], to_down[x]};
        float f[4], total = 0.0f;
        for (int p = 0; p < 4; ++p) {
            const float gained = before[p] + pipe_gain * (level - neighbour[p]);
            f[p] = gained > 0.0f ? gained : 0.0f;
            total += f[p];
        }
        // No more can leave than there is.
        const float share = depth / total;
        const float scale = total > depth ? share : 1.0f;
        to_left[x] = f[left] * scale;
        to_right[x] = f[right] * scale;
        to_up[x] = f[up] * scale;
        to_down[x] = f[down] * scale;
    }
}

// Sediment per unit of water along a row.
void concentration_row(std::uint32_t width, float rain, const float *__restrict water, const float *__restrict sediment,
                       float *__restrict concentration)
{
    for (std::uint32_t x = 0; x < width; ++x) {
        const float depth = water[x] + rain;
        const float ratio = sediment[x] / depth;
        concentration[x] = depth > 0.0f ? ratio : 0.0f;
    }
}

// Water, sediment and ground of each sample of a row from the new flux, and
// from the ground (g) and the concentration (c) of the rows above, at and
// below as they were when the step began.
template <bool Wrap>
void transport_span(std::size_t first, std::size_t end, std::size_t width, const hydraulic_settings s,
                    const float *__restrict ga, const float *__restrict g, const float *__restrict gb,
                    const float *__restrict ca, const float *__restrict cc, const float *__restrict cb,
                    const float *__restrict fl, const float *__restrict fr, const float *__restrict fu,
                    const float *__restrict fd, const float *__restrict from_above, const float *__restrict from_below,
                    float *__restrict ground_out, float *__restrict water, float *__restrict sediment)
{
    for (std::size_t x = first; x < end; ++x) {
        const std::size_t xl = left_of<Wrap>(x, width), xr = right_of<Wrap>(x, width);
        const float depth = water[x] + s.rain;
        const float out = ((fl[x] + fr[x]) + fu[x]) + fd[x];
        const float from_l = fr[xl], from_r = fl[xr];
        const float from_u = from_above[x], from_d = from_below[x];
        const float in = ((from_l + from_r) + from_u) + from_d;
        const float after = std::max(0.0f, depth + (in - out));
        const float wx = 0.5f * ((from_l - fl[x]) + (fr[x] - from_r));
        const float wy = 0.5f * ((from_u - fu[x]) + (fd[x] - from_d));
        // Water carries what its discharge and the slope can move: where
        // runoff gathers it cuts deeper, so channels grow.
        const float discharge = std::sqrt(wx * wx + wy * wy);

        // The sediment moves with the water: what leaves a sample goes with
        // its flux, at the sample's concentration.
        const float load = std::max(0.0f, sediment[x] - cc[x] * out) +
                           (((cc[xl] * from_l + cc[xr] * from_r) + ca[x] * from_u) + cb[x] * from_d);

        const float gx = 0.5f * (g[xr] - g[xl]);
        const float gy = 0.5f * (gb[x] - ga[x]);
        const float g2 = gx * gx + gy * gy;
        const float tilt = std::sqrt(g2 / (1.0f + g2));
        const float sides = std::min(std::min(g[xl], g[xr]), std::min(ga[x], gb[x]));
        const float corners = std::min(std::min(ga[xl], ga[xr]), std::min(gb[xl], gb[xr]));
        const float floor = std::min(sides, corners);

        const float capacity = s.capacity * std::max(tilt, minimum_tilt) * discharge;
        // At most halfway down to the lowest neighbour: running water cuts
        // no single-sample pits.
        const float eroded = std::min(s.erosion * (capacity - load), 0.5f * std::max(0.0f, g[x] - floor));
        const float deposited = -(s.deposition * (load - capacity));
        const float moved = capacity > load ? eroded : deposited;
        ground_out[x] = g[x] - moved;
        sediment[x] = load + moved;
        water[x] = after * (1.0f - s.evaporation);
    }
}

} // namespace

hydraulic_erosion::hydraulic_erosion(std::uint32_t width, std::uint32_t height, const hydraulic_settings &settings)
    : settings_(settings)
{
    const std::size_t n = std::size_t(width) * height;
    water_.assign(n, 0.0f);
    sediment_.assign(n, 0.0f);
    flux_stride_ = n + cache_stagger;
    flux_.assign(4 * flux_stride_, 0.0f);
    const std::size_t bands = (height + band_rows - 1) / band_rows;
    edges_.assign(bands * edge_rows * width, 0.0f);
}

// Two passes over bands of rows. The first writes the flux of each band's
// first and last rows from the levels around them, and keeps each band's
// first and last rows of ground and concentration. The second goes down each
// band a row at a time: the flux of the row below from the levels as the
// step found them, then the row's water, sediment and ground in place, from
// the new flux and from copies of the rows around it as the step found them:
// its own band's as it goes, the neighbouring bands' from the first pass.
void hydraulic_erosion::step(heightfield &hf, platform::worker_pool &workers)
{
    const std::uint32_t w = hf.width(), h = hf.height(), hm = h - 1;
    const std::size_t bands = (h + band_rows - 1) / band_rows;
    float *ground = hf.data();
    const float rain = settings_.rain;
    const auto row = [&](std::vector<float> &field, std::uint32_t y) {
        return field.data() + std::size_t(w) * (y & hm);
    };
    const auto flux = [&](pipe p, std::uint32_t y) {
        return flux_.data() + cache_stagger + p * flux_stride_ + std::size_t(w) * (y & hm);
    };
    const auto ground_row = [&](std::uint32_t y) { return ground + std::size_t(w) * (y & hm); };
    const auto edge = [&](std::size_t band, edge_row which) {
        return edges_.data() + (band * edge_rows + which) * std::size_t(w);
    };
    const auto band_span = [&](std::size_t band) {
        const auto first = std::uint32_t(band) * band_rows;
        return std::pair{first, std::min(h, first + band_rows)};
    };

    const auto pipes_row = [&](std::uint32_t y) {
        for_spans(w, [&](auto wrap, std::size_t from, std::size_t to) {
            pipes_span<wrap()>(from, to, w, rain, ground_row(y - 1), ground_row(y), ground_row(y + 1),
                               row(water_, y - 1), row(water_, y), row(water_, y + 1), flux(left, y), flux(right, y),
                               flux(up, y), flux(down, y));
        });
    };

    workers.for_each(bands, [&](std::size_t band) {
        const auto [first, end] = band_span(band);
        pipes_row(first);
        if (end - 1 != first)
            pipes_row(end - 1);
        std::copy_n(ground_row(first), w, edge(band, first_ground));
        std::copy_n(ground_row(end - 1), w, edge(band, last_ground));
        concentration_row(w, rain, row(water_, first), row(sediment_, first), edge(band, first_concentration));
        concentration_row(w, rain, row(water_, end - 1), row(sediment_, end - 1), edge(band, last_concentration));
    });

    workers.for_each(bands, [&](std::size_t band) {
        // Plain names, not a structured binding: the lambdas below capture them.
        const std::pair<std::uint32_t, std::uint32_t> span = band_span(band);
        const std::uint32_t first = span.first, end = span.second;
        const std::size_t above = (band + bands - 1) % bands, below = (band + 1) % bands;
        const std::size_t pitch = w + cache_stagger;
        float *scratch = thread_scratch(5 * pitch).data();
        // Ground rows alternate between two copies, concentration rows go
        // round three.
        const auto ground_copy = [&](std::uint32_t y) { return scratch + pitch * (y & 1); };
        const auto concentration_copy = [&](std::uint32_t y) { return scratch + pitch * (2 + (y - first) % 3); };
        const float *ground_above = edge(above, last_ground);
        const float *concentration_above = edge(above, last_concentration);
        concentration_row(w, rain, row(water_, first), row(sediment_, first), concentration_copy(first));
        for (std::uint32_t y = first; y < end; ++y) {
            // The rows it reads are this band's, none of them rewritten yet.
            if (y + 2 < end)
                pipes_row(y + 1);
            const bool last = y + 1 == end;
            float *ground_here = ground_copy(y);
            std::copy_n(ground_row(y), w, ground_here);
            const float *concentration_below = edge(below, first_concentration);
            if (!last) {
                concentration_row(w, rain, row(water_, y + 1), row(sediment_, y + 1), concentration_copy(y + 1));
                concentration_below = concentration_copy(y + 1);
            }
            const float *ground_below = last ? edge(below, first_ground) : ground_row(y + 1);
            for_spans(w, [&](auto wrap, std::size_t from, std::size_t to) {
                transport_span<wrap()>(from, to, w, settings_, ground_above, ground_here, ground_below,
                                       concentration_above, concentration_copy(y), concentration_below, flux(left, y),
                                       flux(right, y), flux(up, y), flux(down, y), flux(down, y - 1), flux(up, y + 1),
                                       ground_row(y), row(water_, y), row(sediment_, y));
            });
            ground_above = ground_here;
            concentration_above = concentration_copy(y);
        }
    });
    hf.dirty = true;
}

void hydraulic_erosion::settle(heightfield &hf)
{
    float *ground = hf.data();
    for (std::size_t i = 0; i < sediment_.size(); ++i) {
        ground[i] = ground[i] + sediment_[i];
        sediment_[i] = 0.0f;
        water_[i] = 0.0f;
    }
    std::fill(flux_.begin(), flux_.end(), 0.0f);
    hf.dirty = true;
}

} // namespace terrainutil
