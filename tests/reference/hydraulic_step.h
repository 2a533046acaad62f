/*
 * Advances a shallow-water erosion model by one step on a grid that wraps at its edges, as a plain
 * reference. Water, sediment and the flux through four pipes per cell persist between steps, while
 * the ground lives in the heightfield. The first pass derives fluxes, slope, concentration and the
 * lowest neighbour from the old state; the second moves water and sediment and changes the ground.
 */
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "terrain/heightfield.h"
#include "terrain/hydraulic_erosion.h"

namespace reference
{

// The water model on one thread, one field per quantity and one pass per
// stage: pipes, slope and concentration first, then water, sediment and
// ground.
class hydraulic_model
{
  public:
    hydraulic_model(std::uint32_t width, std::uint32_t height, const terrainutil::hydraulic_settings &settings)
        : s_(settings), n_(std::size_t(width) * height)
    {
        for (std::vector<float> *f : {&water, &sediment, &flux[0], &flux[1], &flux[2], &flux[3]})
            f->assign(n_, 0.0f);
    }

    // The heightfield must have the size given to the constructor, since the fields hold n_
    // values, and its sides must be powers of two for the masks below.
    void step(terrainutil::heightfield &hf)
    {
        const std::uint32_t w = hf.width(), h = hf.height();
        float *g = hf.data();
        // Signed coordinates let x - 1 go negative: at width 8, -1 & 7 is 7 and 8 & 7 is 0.
        const auto at = [&](std::int64_t x, std::int64_t y) {
            return std::size_t(x & (w - 1)) + std::size_t(w) * std::size_t(y & (h - 1));
        };
        std::vector<float> tilt(n_), floor(n_), concentration(n_), next_water(n_), next_sediment(n_);
        for (std::int64_t y = 0; y < h; ++y)
            for (std::int64_t x = 0; x < w; ++x) {
                const std::size_t c = at(x, y);
                // Left, right, up, down: the same order as the four flux fields.
                const std::size_t n[4] = {at(x - 1, y), at(x + 1, y), at(x, y - 1), at(x, y + 1)};
                const float depth = water[c] + s_.rain;
                const float level = g[c] + depth;
                float f[4], total = 0.0f;
                for (int p = 0; p < 4; ++p) {
                    const float gained = flux[p][c] + 0.2f * (level - (g[n[p]] + (water[n[p]] + s_.rain)));
                    f[p] = gained > 0.0f ? gained : 0.0f;
                    total += f[p];
                }
                // A cell cannot give more than it holds: depth 1 and total 4 scale each pipe by
                // 0.25. A dry cell with no flow takes the 1.0 branch, which avoids 0 / 0.
                const float scale = total > depth ? depth / total : 1.0f;
                for (int p = 0; p < 4; ++p)
                    flux[p][c] = f[p] * scale;
                concentration[c] = depth > 0.0f ? sediment[c] / depth : 0.0f;
                const float gx = 0.5f * (g[n[1]] - g[n[0]]);
                const float gy = 0.5f * (g[n[3]] - g[n[2]]);
                const float g2 = gx * gx + gy * gy;
                // The sine of the slope angle: a gradient of 1 gives sqrt(1 / 2), about 0.71.
                tilt[c] = std::sqrt(g2 / (1.0f + g2));
                const float sides = std::min(std::min(g[n[0]], g[n[1]]), std::min(g[n[2]], g[n[3]]));
                const float corners = std::min(std::min(g[at(x - 1, y - 1)], g[at(x + 1, y - 1)]),
                                               std::min(g[at(x - 1, y + 1)], g[at(x + 1, y + 1)]));
                // Saved now because the second pass changes the ground in place, and later cells
                // would see neighbours already eroded.
                floor[c] = std::min(sides, corners);
            }
        for (std::int64_t y = 0; y < h; ++y)
            for (std::int64_t x = 0; x < w; ++x) {
                const std::size_t c = at(x, y), l = at(x - 1, y), r = at(x + 1, y), u = at(x, y - 1), d = at(x, y + 1);
                const float depth = water[c] + s_.rain;
                const float out = ((flux[0][c] + flux[1][c]) + flux[2][c]) + flux[3][c];
                // What enters from the left is the left cell's own flow to the right, and so on.
                const float from_l = flux[1][l], from_r = flux[0][r], from_u = flux[3][u], from_d = flux[2][d];
                const float in = ((from_l + from_r) + from_u) + from_d;
                const float after = std::max(0.0f, depth + (in - out));
                const float wx = 0.5f * ((from_l - flux[0][c]) + (flux[1][c] - from_r));
                const float wy = 0.5f * ((from_u - flux[2][c]) + (flux[3][c] - from_d));
                const float discharge = std::sqrt(wx * wx + wy * wy);
                const float load =
                    std::max(0.0f, sediment[c] - concentration[c] * out) +
                    (((concentration[l] * from_l + concentration[r] * from_r) + concentration[u] * from_u) +
                     concentration[d] * from_d);
                const float capacity = s_.capacity * std::max(tilt[c], 0.05f) * discharge;
                // Erosion takes at most half the height above the lowest neighbour, so it cannot
                // dig a pit. Deposition makes moved negative, which raises the ground.
                const float moved =
                    capacity > load ? std::min(s_.erosion * (capacity - load), 0.5f * std::max(0.0f, g[c] - floor[c]))
                                    : -(s_.deposition * (load - capacity));
                g[c] = g[c] - moved;
                next_sediment[c] = load + moved;
                next_water[c] = after * (1.0f - s_.evaporation);
            }
        // Swapped only after the pass, so each cell worked from the old water and sediment.
        water.swap(next_water);
        sediment.swap(next_sediment);
    }

    std::vector<float> water, sediment, flux[4];

  private:
    terrainutil::hydraulic_settings s_;
    std::size_t n_;
};

} // namespace reference
