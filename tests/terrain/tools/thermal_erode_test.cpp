#include <limits>
#include <string>

#include "support/tool_fixture.h"
#include "support/worker_threads.h"
#include "terrain/thermal_erosion.h"
#include "terrain/tools/thermal_erode.h"

namespace
{

using terraintool::thermal_erode;

class ThermalErode : public tool_test
{
  protected:
    void SetUp() override { roughen(hf, 31); }
    thermal_erode tool;
};

TEST_F(ThermalErode, RunsItsStepsAtTheTalusSlopeAndPostsEachOne)
{
    EXPECT_STREQ(tool.Name(), "terrain thermal erosion tool");
    ASSERT_EQ(tool.set_int_property("num-iterations", 3), 0);
    ASSERT_EQ(tool.set_float_property("talus-angle", 45.0f), 0);
    terrainutil::heightfield expected = hf;
    platform::worker_pool one(1);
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
    struct row {
        const char *property;
        float value;
        const char *said;
    };
    const row rows[] = {
        {"talus-angle", -1.0f, "thermal-erode: talus-angle must be from 0 to 89\n"},
        {"talus-angle", 90.0f, "thermal-erode: talus-angle must be from 0 to 89\n"},
        {"talus-angle", nan, "thermal-erode: talus-angle must be from 0 to 89\n"},
        {"rate", 1.5f, "thermal-erode: rate must be from 0 to 1\n"},
        {"rate", -inf, "thermal-erode: rate must be from 0 to 1\n"},
    };
    const terrainutil::heightfield before = hf;
    tool.set_int_property("num-iterations", 2);
    for (const row &r : rows) {
        SCOPED_TRACE(r.said);
        thermal_erode fresh;
        fresh.set_int_property("num-iterations", 2);
        fresh.set_float_property(r.property, r.value);
        const std::size_t from = printed().size();
        fresh.apply();
        EXPECT_EQ(printed().substr(from), r.said);
        EXPECT_TRUE(sink.posts.empty());
        EXPECT_TRUE(same_heights(hf, before));
        fresh.set_int_property("num-iterations", 0);
        fresh.apply();
        EXPECT_EQ(sink.posts.size(), 2u);
        sink.posts.clear();
    }
}

using ThreadedThermalErode = ThermalErode;

TEST_F(ThreadedThermalErode, SameHeightsForEveryThreadCount)
{
    hf = reference::random_terrain(128, 256, 32);
    const terrainutil::heightfield start = hf;
    tool.set_int_property("num-iterations", 5);
    const auto results = results_by_thread_count<terrainutil::heightfield>([&] {
        hf = start;
        tool.apply();
        return hf;
    });
    for (std::size_t i = 1; i < results.size(); ++i)
        EXPECT_TRUE(same_heights(results[i], results[0])) << checked_thread_counts()[i] << " threads";
    EXPECT_FALSE(same_heights(results[0], start));
}

} // namespace
