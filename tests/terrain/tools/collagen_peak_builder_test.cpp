/*
 * Compares the peak builder with a plain reference implementation on the terrain held by the
 * shared fixture. Parameters go in through the tool's named properties, apply() changes hf in
 * place, and the same parameters replayed on a copy give the heights to expect. The clock seed is
 * pinned before runs whose random ridges are compared, because the tool seeds its own sequence
 * from it. The remaining checks cover the posted progress, the smoothing that ends a run and the
 * parameters refused with a printed message.
 */
#include <cmath>
#include <cstdlib>
#include <limits>

#include "platform/clock_seed.h"
#include "reference/tool_reference.h"
#include "support/tool_fixture.h"
#include "terrain/tools/collagen_peak_builder.h"

namespace
{

using terraintool::collagen_peak_builder;

class CollagenPeakBuilder : public tool_test
{
  protected:
    // Writes the properties rather than the fields: a property write makes the tool reread the
    // whole set, so after the last call its fields agree with p.
    void set(const reference::peak_params &p)
    {
        tool.set_int_property("num-iterations", p.num_iterations);
        tool.set_float_property("ridge-width", p.ridge_width);
        tool.set_float_property("ridge-height", p.ridge_height);
        tool.set_float_property("peak-size", p.peak_size);
        tool.set_float_property("start-x", p.start_x);
        tool.set_float_property("start-y", p.start_y);
    }

    collagen_peak_builder tool;
};

TEST_F(CollagenPeakBuilder, StartsWithDefaultsAndRereadsEveryPropertyOnAnyWrite)
{
    const std::pair<const char *, float> defaults[] = {
        {"ridge-width", 8.0f}, {"ridge-height", 0.25f}, {"peak-size", 50.0f}, {"start-x", 100.0f}, {"start-y", 100.0f}};
    for (const auto &[name, value] : defaults) {
        float read = 0.0f;
        ASSERT_EQ(tool.get_float_property(name, &read), 0) << name;
        EXPECT_EQ(read, value) << name;
    }
    std::int32_t n = 0;
    tool.get_int_property("num-iterations", &n);
    EXPECT_EQ(n, 1000);

    // No field is checked until the start-x write below, which has to carry these created values
    // into the fields as well: peak_size must read 3 although only start-x was set.
    tool.create_float_property("start-y", 7.0f);
    tool.create_float_property("peak-size", 3.0f);
    tool.create_int_property("num-iterations", 4);
    ASSERT_EQ(tool.set_float_property("start-x", 9.0f), 0);
    EXPECT_EQ(tool.num_iterations, 4);
    EXPECT_EQ(tool.peak_size, 3.0f);
    EXPECT_EQ(tool.start_x, 9.0f);
    EXPECT_EQ(tool.start_y, 7.0f);
    EXPECT_EQ(tool.ridge_width, 8.0f);
    EXPECT_STREQ(tool.Name(), "collagen/faulting peak builder tool");
}

TEST_F(CollagenPeakBuilder, SeedsFromTheClockAtEveryRunAndGivesTheReferenceMountain)
{
    const reference::peak_params params{40, 3.0f, 0.75f, 20.0f, 30.0f, 34.0f};
    set(params);
    roughen(hf, 6);
    terrainutil::heightfield expected = hf;

    platform::fix_clock_seed(1234);
    // Puts the process-wide sequence at another seed, so the heights can match the reference's
    // 1234 only if apply() seeds for itself.
    srandom(1);
    tool.apply();
    reference::peak_build(expected, params, 1234);
    EXPECT_TRUE(same_heights(hf, expected));

    // The next run takes the next clock seed, not the sequence it left.
    terrainutil::heightfield first = hf;
    tool.apply();
    // expected already holds the first mountain, so the second is built on top of it, as it is in
    // hf.
    reference::peak_build(expected, params, 1235);
    EXPECT_TRUE(same_heights(hf, expected));
    EXPECT_FALSE(same_heights(hf, first));
}

TEST_F(CollagenPeakBuilder, PostsProgressThenSmoothingTitle)
{
    set({2, 2.0f, 0.5f, 10.0f, 20.0f, 20.0f});
    tool.apply();
    // Two ridges post 0/2 and 1/2 after the title. The finished state shows only in tool.progress,
    // which ends at 1 without a post of its own.
    const std::vector<posted> expected{percent(0.0f), title("Running collagen/faulting peak build tool"), percent(0.0f),
                                       percent(0.5f), title("Smoothing...")};
    EXPECT_EQ(sink.posts, expected);
    EXPECT_EQ(tool.progress, 1.0f);
    EXPECT_STREQ(tool.StatusText(), "performing iterative mountain build");
}

TEST_F(CollagenPeakBuilder, NoRidgesStillSmoothsTheSquareWrappingAtTheEdges)
{
    roughen(hf, 7);
    const terrainutil::heightfield before = hf;
    terrainutil::heightfield expected = hf;
    reference::smooth(expected, -8.0f, -8.0f, 12.0f, 12.0f);
    set({0, 8.0f, 0.25f, 10.0f, 2.0f, 2.0f});
    tool.apply();
    EXPECT_TRUE(same_heights(hf, expected));
    // The square runs from 2 - 10 = -8 to 2 + 10 = 12 on both axes. On a side of 64, 60 is the
    // same place as -4 and so is smoothed, while 30 lies outside.
    EXPECT_NE(hf.heightat(60.0f, 60.0f), before.heightat(60.0f, 60.0f)) << "the square wraps to the far corner";
    EXPECT_EQ(hf.heightat(30.0f, 30.0f), before.heightat(30.0f, 30.0f));
}

TEST_F(CollagenPeakBuilder, LengthZeroRidgesAreOneStrokeAtTheCentreUntilTheOffsetIsLost)
{
    // A peak-size of 1 makes every length 0: the far end is the centre plus 0.00001.
    struct centre {
        float x;
        int strokes_per_ridge;
    };
    // Near 20 adjacent floats are about 0.000002 apart, so adding 0.00001 gives a larger number
    // and one stroke is laid. Near 300 they are about 0.00003 apart, the sum rounds back to 300
    // and there is no stroke.
    for (const centre c : {centre{20.0f, 1}, centre{300.0f, 0}}) {
        roughen(hf, 8);
        terrainutil::heightfield expected = hf;
        for (int i = 0; i < 3 * c.strokes_per_ridge; ++i)
            reference::raise(expected, c.x, 20.0f, 0.5f, 2.0f);
        reference::smooth(expected, c.x - 1.0f, 19.0f, c.x + 1.0f, 21.0f);
        set({3, 2.0f, 0.5f, 1.0f, c.x, 20.0f});
        tool.apply();
        EXPECT_TRUE(same_heights(hf, expected)) << "centre x " << c.x;
    }
}

TEST_F(CollagenPeakBuilder, RefusesRunsThatCannotProceedBeforeTouchingAnything)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct bad {
        reference::peak_params params;
        const char *message;
    };
    // A start within the limits can still be refused for its reach: 16777210 + 10 = 16777220
    // passes 16777216. The row with 0 iterations shows that peak-size is checked even when no
    // ridge is asked for.
    const bad cases[] = {
        {{5, 2.0f, 1.0f, 0.99f, 20.0f, 20.0f}, "peak-size must be at least 1"},
        {{0, 2.0f, 1.0f, -3.0f, 20.0f, 20.0f}, "peak-size must be at least 1"},
        {{5, 2.0f, 1.0f, nan, 20.0f, 20.0f}, "peak-size must be at least 1"},
        {{5, 2.0f, 1.0f, 10.0f, nan, 20.0f}, "start-x must be a finite number"},
        {{5, 2.0f, 1.0f, 10.0f, 20.0f, -inf}, "start-y must be a finite number"},
        {{5, 2.0f, 1.0f, 10.0f, 16777210.0f, 20.0f},
         "start-x - peak-size to start-x + peak-size must lie within -16777216 to 16777216"},
        {{5, 2.0f, 1.0f, 4294967296.0f, 20.0f, 20.0f},
         "start-x - peak-size to start-x + peak-size must lie within -16777216 to 16777216"},
        {{5, 2.0f, 1.0f, 10.0f, 20.0f, -16777210.0f},
         "start-y - peak-size to start-y + peak-size must lie within -16777216 to 16777216"},
        {{5, 9e6f, 1.0f, 10.0f, 20.0f, 20.0f}, "ridge-width must be below 8388608"},
    };
    roughen(hf, 9);
    const terrainutil::heightfield before = hf;
    platform::fix_clock_seed(77);
    for (const bad &b : cases) {
        set(b.params);
        // printed() holds all output so far, so the text added by this run is cut out and must be
        // the one message alone.
        const std::string printed_before = printed();
        tool.apply();
        EXPECT_EQ(printed().substr(printed_before.size()), std::string("cf-peak-builder: ") + b.message + "\n");
    }
    EXPECT_TRUE(same_heights(hf, before));
    EXPECT_TRUE(sink.posts.empty());

    // No refused run took a seed; a wide brush is harmless without ridges.
    const reference::peak_params legal{0, 9e6f, 1.0f, 10.0f, 20.0f, 20.0f};
    set(legal);
    tool.apply();
    const reference::peak_params after{4, 2.0f, 1.0f, 10.0f, 20.0f, 20.0f};
    set(after);
    tool.apply();
    terrainutil::heightfield expected = before;
    reference::peak_build(expected, legal, 77);
    // The run without ridges used up seed 77, so this one gets 78.
    reference::peak_build(expected, after, 78);
    EXPECT_TRUE(same_heights(hf, expected));
}

} // namespace
