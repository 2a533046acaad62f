/*
 * Compares the thermal erosion tool with the erosion class stepped directly, then checks its
 * posts, its refusals and that the number of threads does not alter the heights. The shared
 * fixture supplies the tool, the terrain and the common checks.
 */
#include <limits>
#include <string>

#include "support/stepped_tool_fixture.h"
#include "terrain/thermal_erosion.h"
#include "terrain/tools/thermal_erode.h"

namespace
{

using terraintool::thermal_erode;

using ThermalErode = stepped_tool_test<thermal_erode>;

TEST_F(ThermalErode, RunsItsStepsAtTheTalusSlopeAndPostsEachOne)
{
    EXPECT_STREQ(tool.Name(), "terrain thermal erosion tool");
    ASSERT_EQ(tool.set_int_property("num-iterations", 3), 0);
    ASSERT_EQ(tool.set_float_property("talus-angle", 45.0f), 0);
    terrainutil::heightfield expected = hf;
    platform::worker_pool one(1);
    // The tool takes an angle and the class a slope: 45 degrees has tangent 1.0. The rate is not
    // written above, so 0.5 has to match the tool's default.
    terrainutil::thermal_erosion erosion(1.0f, 0.5f);
    for (int i = 0; i < 3; ++i)
        erosion.step(expected, one);
    tool.apply();
    EXPECT_TRUE(same_heights(hf, expected));
    const std::vector<posted> posts{percent(0.0f), title("Sliding scree..."), percent(0.0f), percent(1.0f / 3.0f),
                                    percent(2.0f / 3.0f)};
    EXPECT_EQ(sink.posts, posts);
}

TEST_F(ThermalErode, RefusesValuesOutsideTheirRangesUnlessThereIsNoStep)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // NaN compares false with both limits, so a test for "below 0 or above 89" would let it
    // through.
    expect_refusals({
        {"talus-angle", -1.0f, "thermal-erode: talus-angle must be from 0 to 89\n"},
        {"talus-angle", 90.0f, "thermal-erode: talus-angle must be from 0 to 89\n"},
        {"talus-angle", nan, "thermal-erode: talus-angle must be from 0 to 89\n"},
        {"rate", 1.5f, "thermal-erode: rate must be from 0 to 1\n"},
        {"rate", -inf, "thermal-erode: rate must be from 0 to 1\n"},
    });
}

using ThreadedThermalErode = ThermalErode;

TEST_F(ThreadedThermalErode, SameHeightsForEveryThreadCount)
{
    expect_same_heights_for_every_thread_count(5);
}

} // namespace
