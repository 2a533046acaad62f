#pragma once

#include <string>
#include <vector>

#include "support/tool_fixture.h"
#include "support/worker_threads.h"

// One of the tools that repeat a step on the worker pool, on the rough
// terrain of tool_test.
template <class Tool> class stepped_tool_test : public tool_test
{
  protected:
    void SetUp() override { roughen(hf, 41); }

    struct refusal {
        const char *property;
        float value;
        std::string said;
    };

    // Each value, alone in a fresh tool, refuses a run of two steps (the
    // property `count`) with its
    // line and leaves the terrain and the status window alone; the same tool
    // with no step runs.
    void expect_refusals(const std::vector<refusal> &rows, const char *count = "num-iterations")
    {
        const terrainutil::heightfield before = hf;
        for (const refusal &r : rows) {
            SCOPED_TRACE(r.said);
            Tool fresh;
            fresh.set_int_property(count, 2);
            fresh.set_float_property(r.property, r.value);
            const std::size_t from = printed().size();
            fresh.apply();
            EXPECT_EQ(printed().substr(from), r.said);
            EXPECT_TRUE(sink.posts.empty());
            EXPECT_TRUE(same_heights(hf, before));
            fresh.set_int_property(count, 0);
            fresh.apply();
            EXPECT_EQ(sink.posts.size(), 2u);
            sink.posts.clear();
        }
    }

    // Runs of `steps` steps (the property `count`) on a side x 2 side terrain give the same heights
    // with every checked thread count, and change them.
    void expect_same_heights_for_every_thread_count(std::int32_t steps, const char *count = "num-iterations",
                                                    std::uint32_t side = 128)
    {
        hf = reference::random_terrain(side, 2 * side, 42);
        const terrainutil::heightfield start = hf;
        tool.set_int_property(count, steps);
        const auto results = results_by_thread_count<terrainutil::heightfield>([&] {
            hf = start;
            tool.apply();
            return hf;
        });
        for (std::size_t i = 1; i < results.size(); ++i)
            EXPECT_TRUE(same_heights(results[i], results[0])) << checked_thread_counts()[i] << " threads";
        EXPECT_FALSE(same_heights(results[0], start));
    }

    Tool tool;
};
