/*
 * Checks the hydraulic erosion tool against the water model stepped by hand on a copy of the
 * terrain. Refused property values and independence from the thread count are tested through
 * helpers of the shared fixture.
 */
#include <limits>
#include <string>

#include "support/stepped_tool_fixture.h"
#include "terrain/hydraulic_erosion.h"
#include "terrain/tools/hydraulic_erode.h"

namespace
{

using terraintool::hydraulic_erode;

using HydraulicErode = stepped_tool_test<hydraulic_erode>;

TEST_F(HydraulicErode, RunsTheWaterModelAndLaysItsSedimentDownAtTheEnd)
{
    EXPECT_STREQ(tool.Name(), "terrain hydraulic erosion tool");
    ASSERT_EQ(tool.set_int_property("num-iterations", 4), 0);
    ASSERT_EQ(tool.set_float_property("rain", 0.5f), 0);
    terrainutil::heightfield expected = hf;
    platform::worker_pool one(1);
    // Only rain, 0.5, was set on the tool; the other four values must equal its defaults for the
    // heights to match.
    terrainutil::hydraulic_erosion model(64, 64, {0.5f, 0.02f, 3.0f, 0.1f, 0.3f});
    for (int i = 0; i < 4; ++i)
        model.step(expected, one);
    // Must follow the last step: it puts the sediment still carried back into the heights, as the
    // tool does at its end.
    model.settle(expected);
    tool.apply();
    EXPECT_TRUE(same_heights(hf, expected));
    // Four steps post 0/4 to 3/4, each before its step, so 1 is not posted.
    const std::vector<posted> posts{
        percent(0.0f), title("Running water erosion..."), percent(0.0f), percent(0.25f), percent(0.5f), percent(0.75f)};
    EXPECT_EQ(sink.posts, posts);
}

TEST_F(HydraulicErode, RefusesValuesOutsideTheirRangesUnlessThereIsNoStep)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    expect_refusals({
        {"rain", -0.1f, "hydraulic-erode: rain must be from 0 to 1\n"},
        {"evaporation", nan, "hydraulic-erode: evaporation must be from 0 to 1\n"},
        {"capacity", inf, "hydraulic-erode: capacity must be from 0 to 1000\n"},
        {"erosion", 2.0f, "hydraulic-erode: erosion must be from 0 to 1\n"},
        {"deposition", -inf, "hydraulic-erode: deposition must be from 0 to 1\n"},
    });
}

using ThreadedHydraulicErode = HydraulicErode;

TEST_F(ThreadedHydraulicErode, SameHeightsForEveryThreadCount)
{
    expect_same_heights_for_every_thread_count(10);
}

} // namespace
