#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "terrain/heightfield.h"
#include "terrain/sculpt/mask.h"

namespace
{

using terrainutil::heightfield;

constexpr std::uint32_t side = 64;
constexpr float inf = std::numeric_limits<float>::infinity();

// The blend as first written: every sample's weight from the heights before,
// branch by branch, then before + m * (after - before) wherever m < 1.
struct reference_mask {
    std::string source;
    float low, high, softness;
    bool invert;
    std::vector<float> painted;

    float band(float v) const
    {
        if (v >= low && v <= high)
            return 1.0f;
        if (!(softness > 0.0f))
            return 0.0f;
        const float outside = v < low ? low - v : v - high;
        return std::clamp(1.0f - outside / softness, 0.0f, 1.0f);
    }

    static float slope(const float *h, std::uint32_t x, std::uint32_t y)
    {
        const auto at = [&](std::int64_t cx, std::int64_t cy) {
            return h[(std::uint32_t(cx) & (side - 1)) + side * (std::uint32_t(cy) & (side - 1))];
        };
        const double gx = (double(at(x + 1, y)) - double(at(std::int64_t(x) - 1, y))) * 0.5;
        const double gy = (double(at(x, y + 1)) - double(at(x, std::int64_t(y) - 1))) * 0.5;
        return static_cast<float>(std::atan(std::sqrt(gx * gx + gy * gy)) * 57.29577951308232);
    }

    float weight(const float *before, std::uint32_t x, std::uint32_t y) const
    {
        const std::size_t i = x + side * y;
        float w = 1.0f;
        if (source == "painted")
            w = painted.size() == side * side ? painted[i] : 0.0f;
        else if (source == "height")
            w = band(before[i]);
        else if (source == "slope")
            w = band(slope(before, x, y));
        return invert ? 1.0f - w : w;
    }

    void confine(const float *before, float *after) const
    {
        for (std::uint32_t y = 0; y < side; ++y)
            for (std::uint32_t x = 0; x < side; ++x) {
                const std::size_t i = x + side * y;
                const float w = weight(before, x, y);
                if (w < 1.0f)
                    after[i] = w > 0.0f ? before[i] + w * (after[i] - before[i]) : before[i];
            }
    }
};

// Slopes and heights across every band, with the values a blend can trip
// on: both zeros, both infinities, not-a-number, the smallest subnormal.
heightfield hostile_terrain()
{
    heightfield hf(side, side, 0.0f);
    for (std::uint32_t y = 0; y < side; ++y)
        for (std::uint32_t x = 0; x < side; ++x)
            hf.data()[x + side * y] = 100.0f + 40.0f * float(std::sin(x * 0.3) * std::cos(y * 0.2)) + float(x % 3);
    const float odd[] = {-0.0f, 0.0f, inf, -inf, std::numeric_limits<float>::quiet_NaN(), 1.4e-45f, 120.0f, 99.5f};
    for (std::size_t k = 0; k < 64; ++k)
        hf.data()[(k * 977) % (side * side)] = odd[k % std::size(odd)];
    return hf;
}

// A run that changes a block and a few samples elsewhere, some of them odd
// ones, and leaves the rest bit for bit.
heightfield after_a_run(const heightfield &before)
{
    heightfield after = before;
    for (std::uint32_t y = 10; y < 30; ++y)
        for (std::uint32_t x = 5; x < 50; ++x)
            after.data()[x + side * y] += 3.25f;
    for (std::size_t k = 0; k < 40; ++k)
        after.data()[(k * 1231) % (side * side)] = float(k) - 20.0f;
    after.data()[7] = -0.0f;
    after.data()[8] = inf;
    return after;
}

bool same_bits(const heightfield &a, const std::vector<float> &b)
{
    return std::equal(a.data(), a.data() + side * side, b.begin(), b.end(), [](float x, float y) {
        return std::bit_cast<std::uint32_t>(x) == std::bit_cast<std::uint32_t>(y);
    });
}

// However the blend is worked out, it leaves the bits the first blend left,
// for every source, softness and turn, odd values and unchanged samples too.
TEST(mask_blend, EverySourceBlendsToTheBitsOfTheBranchByBranchBlend)
{
    struct blend_case {
        const char *source;
        float low, high, softness;
        bool invert, painted;
    };
    const blend_case cases[] = {
        {"painted", 0.0f, 1023.0f, 0.0f, false, true},   {"painted", 0.0f, 1023.0f, 0.0f, true, true},
        {"painted", 0.0f, 1023.0f, 0.0f, true, false},   {"height", 95.0f, 120.0f, 0.0f, false, false},
        {"height", 95.0f, 120.0f, 6.5f, false, false},   {"height", 95.0f, 120.0f, 6.5f, true, false},
        {"height", 130.0f, 90.0f, 3.0f, false, false},   {"height", -inf, 100.0f, inf, false, false},
        {"height", 100.0f, 110.0f, -1.0f, false, false}, {"slope", 10.0f, 40.0f, 5.0f, false, false},
        {"slope", 0.0f, 20.0f, 0.0f, true, false},
    };
    const heightfield before = hostile_terrain();
    const heightfield ran = after_a_run(before);
    for (const blend_case &c : cases) {
        SCOPED_TRACE(std::string(c.source) + " " + std::to_string(c.low) + ".." + std::to_string(c.high) + " soft " +
                     std::to_string(c.softness) + (c.invert ? " inverted" : "") + (c.painted ? " painted" : ""));
        terrainutil::mask mask;
        mask.set_string_property("source", c.source);
        mask.set_float_property("low", c.low);
        mask.set_float_property("high", c.high);
        mask.set_float_property("softness", c.softness);
        mask.set_bool_property("invert", c.invert);
        if (c.painted) {
            mask.paint(side, side, 20.0f, 20.0f, 12.0f, 0.3f, false);
            mask.paint(side, side, 60.0f, 2.0f, 9.0f, 0.8f, false);
            mask.paint(side, side, 24.0f, 20.0f, 5.0f, 0.5f, true);
        }
        reference_mask reference{c.source, c.low, c.high, c.softness, c.invert, mask.painted()};

        heightfield confined = ran;
        mask.confine(before.data(), confined);
        std::vector<float> expected(ran.data(), ran.data() + side * side);
        reference.confine(before.data(), expected.data());
        EXPECT_TRUE(same_bits(confined, expected));

        const std::vector<float> weights = mask.weights(before.data(), side, side);
        for (std::uint32_t y = 0; y < side; ++y)
            for (std::uint32_t x = 0; x < side; ++x)
                ASSERT_EQ(std::bit_cast<std::uint32_t>(weights[x + side * y]),
                          std::bit_cast<std::uint32_t>(reference.weight(before.data(), x, y)))
                    << x << "," << y;
    }
}

// Successive confines of one run that share what they keep leave the bits
// each would leave alone, however the changed part of a row grows, for every
// source; weights kept for other settings are not used again.
TEST(mask_blend, ConfinesThatKeepWeightsLeaveTheBitsOfThoseThatDoNot)
{
    struct kept_case {
        const char *source;
        float softness;
        bool invert;
    };
    const kept_case cases[] = {
        {"slope", 5.0f, false}, {"slope", 0.0f, true}, {"height", 6.5f, false}, {"painted", 0.0f, false}};
    const heightfield before = hostile_terrain();
    // What the run has changed by each confine: a block that grows each way
    // and jumps past a gap, then every sample.
    const std::vector<std::array<std::uint32_t, 4>> blocks = {
        {20, 10, 30, 20}, {10, 5, 40, 25}, {12, 8, 50, 30}, {55, 2, 62, 60}, {0, 0, side, side}};
    for (const kept_case &c : cases) {
        SCOPED_TRACE(std::string(c.source) + " soft " + std::to_string(c.softness) + (c.invert ? " inverted" : ""));
        terrainutil::mask mask;
        mask.set_string_property("source", c.source);
        mask.set_float_property("low", 10.0f);
        mask.set_float_property("high", 40.0f);
        mask.set_float_property("softness", c.softness);
        mask.set_bool_property("invert", c.invert);
        mask.properties_changed();
        terraintool::confine_cache kept;
        heightfield ran = before;
        for (std::size_t k = 0; k < blocks.size(); ++k) {
            const auto [left, top, right, bottom] = blocks[k];
            for (std::uint32_t y = top; y < bottom; ++y)
                for (std::uint32_t x = left; x < right; ++x)
                    ran.data()[x + side * y] += 1.5f;
            if (k == 3) {
                // Other settings midway: what was kept for the old ones is stale.
                mask.set_float_property("high", 25.0f);
                mask.properties_changed();
            }
            heightfield keeping = ran, plain = ran;
            mask.confine(before.data(), keeping, kept);
            mask.confine(before.data(), plain);
            EXPECT_TRUE(same_bits(keeping, std::vector<float>(plain.data(), plain.data() + side * side)))
                << "confine " << k;
        }
    }
}

} // namespace
