/*
 * Checks the droplet erosion tool against roll_droplets, called directly on a copy of the terrain
 * with a single worker. The tool is driven through its properties, and both the heights and the
 * posts of a run are compared. Further tests pin the accepted property ranges with their messages,
 * and require heights that do not depend on the thread count.
 */
#include <limits>
#include <string>

#include "support/stepped_tool_fixture.h"
#include "terrain/droplet_erosion.h"
#include "terrain/tools/droplet_erode.h"

namespace
{

using terraintool::droplet_erode;

using DropletErode = stepped_tool_test<droplet_erode>;

TEST_F(DropletErode, RollsItsDropletsFromTheSeedAndPostsEachBatch)
{
    EXPECT_STREQ(tool.Name(), "terrain droplet erosion tool");
    // Two full batches and one droplet more make a third batch, so progress is posted at 0,
    // batch/count and 2 * batch/count, with no post at the end.
    const auto count = std::int32_t(2 * terrainutil::droplet_batch + 1);
    ASSERT_EQ(tool.set_int_property("num-droplets", count), 0);
    ASSERT_EQ(tool.set_int_property("seed", -3), 0);
    terrainutil::heightfield expected = hf;
    platform::worker_pool one(1);
    // The seed -3 wraps to 4294967293 as unsigned. The values after it belong to properties left
    // unset here, so the match also pins the tool's defaults.
    terrainutil::roll_droplets(expected, {std::uint32_t(-3), 30, 3, 0.05f, 4.0f, 0.1f, 0.1f, 0.01f}, 0,
                               std::uint64_t(count), one, [](std::uint64_t) { return true; });
    tool.apply();
    EXPECT_TRUE(same_heights(hf, expected));
    const float batch = float(terrainutil::droplet_batch);
    const std::vector<posted> posts{percent(0.0f), title("Rolling droplets..."), percent(0.0f),
                                    percent(batch / float(count)), percent(2.0f * batch / float(count))};
    EXPECT_EQ(sink.posts, posts);
}

TEST_F(DropletErode, RefusesValuesOutsideTheirRangesUnlessThereIsNoDroplet)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    expect_refusals(
        {
            {"inertia", -0.5f, "droplet-erode: inertia must be from 0 to 1\n"},
            {"capacity", inf, "droplet-erode: capacity must be from 0 to 1000\n"},
            {"erosion", nan, "droplet-erode: erosion must be from 0 to 1\n"},
            {"deposition", 1.5f, "droplet-erode: deposition must be from 0 to 1\n"},
            {"evaporation", -inf, "droplet-erode: evaporation must be from 0 to 1\n"},
        },
        "num-droplets");
    // Each value lies one step outside its range, 1 to 64 or 1 to 8.
    for (const auto &[property, value] :
         {std::pair{"lifetime", 0}, std::pair{"lifetime", 65}, std::pair{"radius", 0}, std::pair{"radius", 9}}) {
        // A new tool for each case keeps an earlier bad value from being the one reported.
        droplet_erode fresh;
        fresh.set_int_property("num-droplets", 5);
        fresh.set_int_property(property, value);
        const std::size_t from = printed().size();
        fresh.apply();
        // The std::string makes this compare text; two const char pointers would compare
        // addresses.
        EXPECT_EQ(printed().substr(from), std::string("droplet-erode: ") + property + " must be from 1 to " +
                                              (property == std::string("lifetime") ? "64" : "8") + "\n");
    }
    EXPECT_TRUE(sink.posts.empty());
}

using ThreadedDropletErode = DropletErode;

TEST_F(ThreadedDropletErode, SameHeightsForEveryThreadCount)
{
    expect_same_heights_for_every_thread_count(30000, "num-droplets", 256);
}

} // namespace
