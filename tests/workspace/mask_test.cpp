/*
 * Runs tool scripts on a 1024 x 1024 working set with a mask chosen, and checks which heights the
 * mask lets change. The reference is the same run made without a mask from the same start and
 * seed, so any difference comes from the mask. That needs an order: the unmasked run is taken
 * first, the map is put back, and then the mask is painted or set. Painted weights, bands of
 * height or slope, and files of saved weights are each put through script lines, as a user would
 * give them.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/scratch_dir.h"
#include "support/view_session.h"

namespace
{

// Compares the stored bits, so 0.0 and -0.0 count as different and a NaN equals its own copy,
// where == would say the opposite of both.
bool same_bits(float a, float b)
{
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

class mask_test : public view_session
{
  protected:
    std::size_t samples() const { return std::size_t(set.hf->width()) * set.hf->height(); }

    // cf-builder from the same seed, so runs can be compared.
    void fault(int iterations)
    {
        ::srandom(5);
        run("use \"cf-builder\"");
        run("set \"num-iterations\" = " + std::to_string(iterations));
        run("apply");
        run("release");
    }

    // The terrain after fault(3), and what fault(iterations) makes of it with
    // no mask; the map is left at the first.
    std::pair<terrainutil::heightfield, terrainutil::heightfield> unmasked_run(int iterations)
    {
        // The longer run starts from the terrain this one leaves, not from the flat map. Since
        // fault reseeds on each call, a later fault(iterations) from the first terrain repeats it.
        fault(3);
        const terrainutil::heightfield before = *set.hf;
        fault(iterations);
        // Copies both terrains by value, as the map is overwritten before the return.
        std::pair result{before, *set.hf};
        *set.hf = before;
        return result;
    }

    // Each line of the assignments is run on its own inside one properties block; a last line
    // without a newline is run too. Properties it doesn't name keep what an earlier call gave
    // them.
    void set_mask(const std::string &assignments)
    {
        run("use \"mask\"");
        run("properties");
        std::istringstream lines(assignments);
        for (std::string line; std::getline(lines, line);)
            run(line);
        run("end-properties");
        run("release");
    }
};

TEST_F(mask_test, AMaskedRunKeepsWhatTheMaskHoldsOutAndTakesTheRunWhereItLetsItIn)
{
    // Must come before the mask is set, or the reference would be masked too.
    const auto [before, unmasked] = unmasked_run(20);

    run("use \"brush\"");
    run("set \"radius\" = 60.0");
    run("mask-paint 200,200 700,300");
    run("set \"hardness\" = 1.0");
    run("mask-paint 900,900");
    run("mask-erase 880,900");
    set_mask("\"source\" = \"painted\"");
    fault(20);

    const std::vector<float> &m = set.mask.painted();
    ASSERT_EQ(m.size(), samples());
    std::size_t held = 0, taken = 0, blended = 0;
    for (std::size_t i = 0; i < samples(); ++i) {
        const float got = set.hf->data()[i], was = before.data()[i], full = unmasked.data()[i];
        // The two ends are compared by bits, not through the blend, which can miss full at a
        // weight of 1: in float, 1e8 + 1 * (1 - 1e8) gives 0, not 1.
        if (m[i] == 0.0f) {
            ASSERT_TRUE(same_bits(got, was)) << i;
            ++held;
        } else if (m[i] == 1.0f) {
            ASSERT_TRUE(same_bits(got, full)) << i;
            ++taken;
        } else {
            // Exact equality, so the order of the float operations counts. With was 100, full 108
            // and a weight of 0.25 the height is 100 + 0.25 * 8 = 102.
            ASSERT_EQ(got, was + m[i] * (full - was)) << i;
            ++blended;
        }
    }
    // Without samples of all three kinds the loop above would pass while proving less.
    EXPECT_GT(held, 0u);
    EXPECT_GT(taken, 0u);
    EXPECT_GT(blended, 0u);
}

TEST_F(mask_test, HeightAndSlopeMasksSelectTheirBandAndInvertTurnsThemOver)
{
    struct band_case {
        const char *assignments;
        bool (*selected)(std::uint32_t x, std::uint32_t y);
    };
    // Columns below 300 at 100, from 300 to 309 a ramp of 10 a sample (about 84
    // degrees), beyond it at 200.
    const auto terrain = [&] {
        float *h = set.hf->data();
        for (std::uint32_t y = 0; y < set.hf->height(); ++y)
            for (std::uint32_t x = 0; x < set.hf->width(); ++x)
                h[x + set.hf->width() * y] = x < 300 ? 100.0f : x < 310 ? 100.0f + 10.0f * float(x - 300) : 200.0f;
    };
    // Sample 305 is 100 + 10 * 5 = 150 high, so the low end belongs to the band. The slope band
    // takes in 300 and 310, as each has a neighbour 10 away in height. The last case must turn
    // invert off, because the case before it leaves it on.
    const band_case cases[] = {
        {"\"source\" = \"height\"\n\"low\" = 150.0\n\"high\" = 250.0",
         [](std::uint32_t x, std::uint32_t) { return x >= 305; }},
        {"\"source\" = \"height\"\n\"low\" = 150.0\n\"high\" = 250.0\n\"invert\" = yes",
         [](std::uint32_t x, std::uint32_t) { return x < 305; }},
        {"\"source\" = \"slope\"\n\"low\" = 60.0\n\"high\" = 90.0\n\"invert\" = no",
         [](std::uint32_t x, std::uint32_t) { return x >= 300 && x <= 310; }},
    };
    run("use \"brush\"");
    run("set \"radius\" = 40.0");
    run("release");
    for (const band_case &c : cases) {
        SCOPED_TRACE(c.assignments);
        // Rebuilt for each case, since the stroke of the one before has changed the heights.
        terrain();
        const terrainutil::heightfield before = *set.hf;
        set_mask(c.assignments);
        run("stroke 280,100 330,100");
        std::size_t changed = 0;
        for (std::uint32_t y = 0; y < set.hf->height(); ++y)
            for (std::uint32_t x = 0; x < set.hf->width(); ++x) {
                const std::size_t i = x + set.hf->width() * y;
                if (same_bits(set.hf->data()[i], before.data()[i]))
                    continue;
                ++changed;
                ASSERT_TRUE(c.selected(x, y)) << x << "," << y;
            }
        // The loop only shows that nothing outside the band changed; a mask that held everything
        // out would pass it.
        EXPECT_GT(changed, 50u);
    }
}

TEST_F(mask_test, WithNoSourceARunIsTheUnmaskedRun)
{
    // Only the second terrain is kept; the map itself is back at the first, ready for the run
    // below.
    const terrainutil::heightfield unmasked = unmasked_run(10).second;
    run("use \"brush\"");
    run("mask-paint 100,100");
    set_mask("\"source\" = \"none\"\n\"invert\" = yes");
    fault(10);
    for (std::size_t i = 0; i < samples(); ++i)
        ASSERT_TRUE(same_bits(set.hf->data()[i], unmasked.data()[i])) << i;
}

TEST_F(mask_test, APaintedMaskSavesAndLoadsBackAndAWrongSizeIsRefused)
{
    scratch_dir dir("vellacor-mask-");
    const std::string path = (dir.path() / "mask.png").string();
    run("use \"brush\"");
    run("set \"hardness\" = 1.0");
    run("mask-paint 10,10 40,40");
    const std::vector<float> painted = set.mask.painted();
    run("mask-save \"" + path + "\"");
    run("mask-clear");
    EXPECT_TRUE(set.mask.painted().empty());
    // Drops what the lines so far have printed, so that the next check sees mask-load alone.
    take_out();
    run("mask-load \"" + path + "\"");
    EXPECT_EQ(take_out(), "");
    EXPECT_EQ(set.mask.painted(), painted);

    const std::string small = (dir.path() / "small.png").string();
    // mask-save takes the map's size, 64 x 64 here, though the weights were painted on a larger
    // map; the map must be large again before the load for the sizes to disagree.
    set.hf->assign(64, 64, std::vector<float>(64 * 64, 100.0f));
    run("mask-save \"" + small + "\"");
    set.hf->assign(1024, 1024, std::vector<float>(1024 * 1024, 100.0f));
    run("mask-load \"" + small + "\"");
    EXPECT_EQ(take_out(), "mask-load: cannot read " + small + ": the mask is 64 x 64, the map 1024 x 1024\n");
    EXPECT_EQ(set.mask.painted(), painted);

    // Without a path they say what the other file commands say.
    for (const std::string keyword : {"mask-save", "mask-load"}) {
        for (const std::string operand : {"", " \"\"", " mask.png"}) {
            run(keyword + operand);
            EXPECT_EQ(take_out(),
                      keyword + ": the operand must be given in quotation marks (see help " + keyword + ")\n")
                << operand;
        }
    }
    EXPECT_EQ(set.mask.painted(), painted);
}

} // namespace
