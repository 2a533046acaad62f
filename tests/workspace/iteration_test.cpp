#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "support/view_session.h"

namespace
{

// Counts the iterations that runs report, and checks the heights are the
// one terrain's.
class iteration_counter : public terraintool::iteration_listener
{
  public:
    explicit iteration_counter(const terrainutil::heightfield &terrain) : terrain_(terrain) {}
    void iteration_ended(const terrainutil::heightfield &hf) override
    {
        ++count;
        other_heights = other_heights || &hf != &terrain_;
    }
    int count = 0;
    bool other_heights = false;

  private:
    const terrainutil::heightfield &terrain_;
};

using tool_iteration_test = view_session;

} // namespace

// A view that follows a run sees it between iterations, whichever tool runs.
TEST_F(tool_iteration_test, EveryToolEndsIterationsDuringItsRun)
{
    const std::map<std::string, std::string> runs = {
        {"cf-builder", "\"num-iterations\" = 5"},
        {"cf-peak-builder", "\"num-iterations\" = 5\n\"start-x\" = 30.0\n\"start-y\" = 30.0\n\"peak-size\" = 10.0"},
        {"ridge-erode", "\"start-x\" = 10.0\n\"start-y\" = 10.0\n\"end-x\" = 40.0\n\"end-y\" = 40.0"},
        {"ridge-deposit", "\"start-x\" = 10.0\n\"start-y\" = 10.0\n\"end-x\" = 40.0\n\"end-y\" = 40.0"},
        {"rain-erode", "\"num-iterations\" = 3"},
        {"fractal-builder", "\"start-x\" = 0.0\n\"start-y\" = 0.0\n\"end-x\" = 60.0\n\"end-y\" = 60.0"},
        {"fractal-deposit", "\"start-x\" = 10.0\n\"start-y\" = 10.0\n\"end-x\" = 40.0\n\"end-y\" = 40.0"},
    };
    for (const auto &[tool, properties] : runs) {
        iteration_counter counter(*set.hf);
        set.control.set_iteration_listener(&counter);
        const std::string script =
            "use \"" + tool + "\"\nproperties\n" + properties + "\nend-properties\napply\nrelease\n";
        std::size_t start = 0;
        for (std::size_t end; (end = script.find('\n', start)) != std::string::npos; start = end + 1)
            run(script.substr(start, end - start + 1));
        EXPECT_GT(counter.count, 0) << tool;
        EXPECT_FALSE(counter.other_heights) << tool;
        set.control.set_iteration_listener(&set.live);
    }
}

// A masked run's copies show what the run will leave: the last, taken after
// its last iteration, is the confined terrain bit for bit, not the run's own.
TEST_F(tool_iteration_test, AMaskedRunsCopiesAreConfinedAsTheRunIs)
{
    v_gui::live_heights live(std::chrono::steady_clock::duration::zero());
    live.set_watched(true);
    set.control.set_iteration_listener(&live);
    for (const char *line :
         {"use \"cf-builder\"", "set \"num-iterations\" = 40", "apply", "use \"brush\"", "set \"radius\" = 200.0",
          "mask-paint 300,300", "use \"mask\"", "set \"source\" = \"painted\"", "use \"rain-erode\"",
          "set \"num-iterations\" = 2", "apply", "release"})
        run(line);
    set.control.set_iteration_listener(&set.live);
    const std::unique_ptr<terrainutil::heightfield> shown = live.take();
    ASSERT_TRUE(shown);
    EXPECT_EQ(std::memcmp(shown->data(), set.hf->data(), sizeof(float) * set.hf->width() * set.hf->height()), 0);
}

// A slope mask's weights, worked out once for a watched run's copies and read
// again by its last confine, leave the bits an unwatched run leaves, and the
// last copy shows them.
TEST_F(tool_iteration_test, ASlopeMaskedRunLeavesTheSameBitsWatchedOrNot)
{
    run("use \"cf-builder\"");
    run("set \"num-iterations\" = 40");
    run("apply");
    for (const char *line : {"use \"mask\"", "set \"source\" = \"slope\"", "set \"high\" = 30.0",
                             "set \"softness\" = 4.0", "use \"rain-erode\"", "set \"num-iterations\" = 4"})
        run(line);
    const terrainutil::heightfield start = *set.hf;
    run("apply");
    const terrainutil::heightfield unwatched = *set.hf;

    *set.hf = start;
    v_gui::live_heights live(std::chrono::steady_clock::duration::zero());
    live.set_watched(true);
    set.control.set_iteration_listener(&live);
    run("apply");
    run("release");
    set.control.set_iteration_listener(&set.live);
    const std::size_t bytes = sizeof(float) * set.hf->width() * set.hf->height();
    EXPECT_EQ(std::memcmp(set.hf->data(), unwatched.data(), bytes), 0);
    const std::unique_ptr<terrainutil::heightfield> shown = live.take();
    ASSERT_TRUE(shown);
    EXPECT_EQ(std::memcmp(shown->data(), unwatched.data(), bytes), 0);
    EXPECT_NE(std::memcmp(start.data(), unwatched.data(), bytes), 0) << "the run changed something";
}
