/*
 * Runs the rain erosion tool on rough terrain and compares the heights with those of a reference
 * sweep, along with the messages it posts and prints. The tool works from its fields, which start
 * apart from the properties; writing a property copies the properties into the fields, and apply
 * then uses them. Bad values are refused at apply, not when they are written, and only if there is
 * a sweep to run.
 */
#include <limits>

#include "reference/rain_sweep.h"
#include "reference/tool_reference.h"
#include "support/tool_fixture.h"
#include "support/worker_threads.h"
#include "terrain/tools/rain_erode.h"

namespace
{

using terraintool::rain_erode;

class RainErode : public tool_test
{
  protected:
    void SetUp() override { roughen(hf, 50); }
    rain_erode tool;
};

TEST_F(RainErode, RunsWithTheWorkingSloughUntilAPropertyIsWritten)
{
    std::int32_t n = 0;
    float slough = 0.0f, width = 0.0f;
    tool.get_int_property("num-iterations", &n);
    tool.get_float_property("slough", &slough);
    tool.get_float_property("slough-width", &width);
    EXPECT_EQ(n, 15000);
    EXPECT_EQ(slough, 0.1f);
    EXPECT_EQ(width, 1.5f);
    // The field starts at 0.01 while the property reads 0.1; they agree only after a write.
    EXPECT_EQ(tool.slough, 0.01f);
    EXPECT_STREQ(tool.Name(), "terrain rain erosion tool");

    // Two sweeps, without a write that would copy the slough property in.
    tool.create_int_property("num-iterations", 2);
    // Creating the property does not update the field, so the count is set by hand as well. A
    // write here would also bring in slough 0.1 and spoil the first comparison.
    tool.num_iterations = 2;
    terrainutil::heightfield expected = hf;
    tool.apply();
    reference::rain_erode(expected, 2, 0.01f, 1.5f);
    EXPECT_TRUE(same_heights(hf, expected)) << "slough 0.01";

    // This write copies in the sweep count too. It was created as 2 above, so the second run makes
    // two sweeps and not 15000. Both heightfields carry on from the first run's result.
    ASSERT_EQ(tool.set_float_property("slough-width", 2.5f), 0);
    EXPECT_EQ(tool.slough, 0.1f);
    tool.apply();
    reference::rain_erode(expected, 2, 0.1f, 2.5f);
    EXPECT_TRUE(same_heights(hf, expected)) << "slough 0.1, width 2.5";
}

TEST_F(RainErode, PostsEverySweepAndEndsReady)
{
    tool.set_int_property("num-iterations", 3);
    EXPECT_STREQ(tool.StatusText(), "it's raining it's pouring...");
    tool.apply();
    // Two opening posts, then i / 3 before sweep i: 0, 1/3, 2/3. The closing 100 shows in the
    // tool's own progress but is not posted.
    const std::vector<posted> expected{percent(0.0f), title("Simulating rain erosion..."), percent(0.0f),
                                       percent(1.0f / 3.0f), percent(2.0f / 3.0f)};
    EXPECT_EQ(sink.posts, expected);
    EXPECT_EQ(tool.progress, 100.0f);
    EXPECT_EQ(tool.StatusPercent(), 100);
    EXPECT_STREQ(tool.StatusText(), "ready");

    // Message 5 leaves the progress at 100 and message 0 resets it, though both answer with the
    // same text.
    EXPECT_EQ(tool.Input(platform::message(5)).text, "beginning erode");
    EXPECT_EQ(tool.progress, 100.0f);
    const rain_erode::input_result r = tool.Input(platform::message(0));
    EXPECT_EQ(tool.progress, 0.0f);
    EXPECT_EQ(r.code, -1);
    EXPECT_EQ(r.value, 0);
    EXPECT_EQ(r.text, "beginning erode");
}

TEST_F(RainErode, NoSweepOrNoMaterialLeavesTheHeights)
{
    const terrainutil::heightfield before = hf;
    tool.set_int_property("num-iterations", 0);
    tool.apply();
    EXPECT_EQ(sink.posts.size(), 2u);

    tool.set_int_property("num-iterations", 1);
    // Width 1.5 is paired with slough 0 and width 0.4 with slough 0.1, so each run lacks something
    // different. Both still mark the heightfield dirty, which is why the flag is cleared first.
    for (float width : {1.5f, 0.4f}) {
        tool.set_float_property("slough", width == 1.5f ? 0.0f : 0.1f);
        tool.set_float_property("slough-width", width);
        hf.dirty = false;
        tool.apply();
        EXPECT_TRUE(hf.dirty);
    }
    EXPECT_TRUE(same_heights(hf, before));
}

TEST_F(RainErode, RefusesABrushThatWouldNotEndUnlessThereIsNoSweep)
{
    const terrainutil::heightfield before = hf;
    tool.set_int_property("num-iterations", 1);
    tool.set_float_property("slough-width", std::numeric_limits<float>::infinity());
    tool.apply();
    EXPECT_EQ(printed(), "rain-erode: slough-width must be below 8388608\n");
    EXPECT_TRUE(sink.posts.empty());
    EXPECT_TRUE(same_heights(hf, before));

    // A negative count means no sweep, so the infinite width still set is not refused and the two
    // opening posts appear.
    tool.set_int_property("num-iterations", -1);
    tool.apply();
    EXPECT_EQ(sink.posts.size(), 2u);
}

using ThreadedRainErode = RainErode;

TEST_F(ThreadedRainErode, TheTiledScheduleRunsTheTiledOrderOnAnyNumberOfThreads)
{
    hf = reference::random_terrain(256, 128, 12);
    const terrainutil::heightfield start = hf;
    std::string schedule;
    tool.get_string_property("schedule", &schedule);
    EXPECT_EQ(schedule, "sequential");
    tool.set_int_property("num-iterations", 2);
    tool.set_float_property("slough", 0.3f);
    ASSERT_EQ(tool.set_string_property("schedule", "tiled"), 0);
    EXPECT_EQ(tool.schedule, "tiled");
    terrainutil::heightfield expected = start;
    // The reference result is worked out once, so each thread count is held to the same heights.
    for (int i = 0; i < 2; ++i)
        reference::rain_erosion_sweep_tiled(expected, 0.3f, 1.5f);
    for (unsigned threads : checked_thread_counts()) {
        SCOPED_TRACE(testing::Message() << threads << " threads");
        scoped_worker_threads scope(threads);
        // Every pass must start from the same terrain and an empty sink; the four posts are the
        // two opening ones and one per sweep.
        hf = start;
        sink.posts.clear();
        tool.apply();
        EXPECT_TRUE(same_heights(hf, expected));
        EXPECT_EQ(sink.posts.size(), 4u);
    }
}

TEST_F(RainErode, RefusesAnUnknownScheduleUnlessThereIsNoSweep)
{
    const terrainutil::heightfield before = hf;
    tool.set_int_property("num-iterations", 1);
    for (const char *schedule : {"", "Tiled", "tiled ", "parallel"}) {
        SCOPED_TRACE(schedule);
        tool.set_string_property("schedule", schedule);
        // Printed text piles up over the runs, so only what follows this point belongs to the
        // coming one.
        const std::size_t from = printed().size();
        tool.apply();
        EXPECT_EQ(printed().substr(from), "rain-erode: schedule must be \"sequential\" or \"tiled\"\n");
        EXPECT_TRUE(sink.posts.empty());
        EXPECT_TRUE(same_heights(hf, before));
    }
    // The last unknown schedule is still set, but with no sweep it is not looked at.
    tool.set_int_property("num-iterations", 0);
    tool.apply();
    EXPECT_EQ(sink.posts.size(), 2u);
}

} // namespace
