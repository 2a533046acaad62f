/*
 * Moves material from each sample to the neighbours that lie lower by more than the talus allows.
 * The first pass works out each sample's total loss and its loss per unit of excess; the second
 * gathers, so each sample writes only itself. Both read a copy of the old heights, which makes the
 * visiting order irrelevant.
 */
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "terrain/heightfield.h"

namespace reference
{

// One step of thermal erosion on one thread: what leaves each sample, then
// what each sample keeps and receives, from the heights before the step.
inline void thermal_step(terrainutil::heightfield &hf, float talus_slope, float rate)
{
    const std::int64_t w = hf.width(), h = hf.height();
    // The masks wrap only if both sides are powers of two: with w = 8, x = -1 becomes 7.
    const auto at = [&](std::int64_t x, std::int64_t y) { return std::size_t((x & (w - 1)) + w * (y & (h - 1))); };
    constexpr int dx[8] = {-1, 0, 1, -1, 1, -1, 0, 1};
    constexpr int dy[8] = {-1, -1, -1, 0, 0, 1, 1, 1};
    const float diagonal = static_cast<float>(double(talus_slope) * std::sqrt(2.0));
    float allowed[8];
    for (int i = 0; i < 8; ++i)
        allowed[i] = dx[i] != 0 && dy[i] != 0 ? diagonal : talus_slope;
    const std::vector<float> before(hf.data(), hf.data() + w * h);
    std::vector<float> outflow(before.size()), leaving(before.size());
    for (std::int64_t y = 0; y < h; ++y)
        for (std::int64_t x = 0; x < w; ++x) {
            const std::size_t c = at(x, y);
            float most = 0.0f, sum = 0.0f;
            for (int i = 0; i < 8; ++i) {
                const float e = (before[c] - before[at(x + dx[i], y + dy[i])]) - allowed[i];
                if (e > 0.0f) {
                    sum += e;
                    most = std::max(most, e);
                }
            }
            // With rate 1 and excesses 4 and 2, outflow is 2 and leaving 1/3, so the neighbours
            // gain 4/3 and 2/3.
            outflow[c] = rate * 0.5f * most;
            leaving[c] = sum > 0.0f ? outflow[c] / sum : 0.0f;
        }
    for (std::int64_t y = 0; y < h; ++y)
        for (std::int64_t x = 0; x < w; ++x) {
            const std::size_t c = at(x, y);
            float v = before[c] - outflow[c];
            for (int i = 0; i < 8; ++i) {
                const std::size_t n = at(x + dx[i], y + dy[i]);
                // Direction 7 - i is the reverse of i, so this is the same excess that n found
                // towards c.
                const float e = (before[n] - before[c]) - allowed[7 - i];
                if (e > 0.0f)
                    v += leaving[n] * e;
            }
            hf.data()[c] = v;
        }
}

} // namespace reference
