#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "script/object_manager.h"
#include "working_set_fixture.h"

namespace
{

class ThreadedToolRun : public working_set_test
{
};

// The percents each run posts after its title, one list per run. The percent
// of 0 that opens a run comes just before its title.
std::vector<std::vector<float>> loop_percents(const std::vector<posted> &posts)
{
    std::vector<std::vector<float>> runs;
    for (std::size_t i = 0; i < posts.size(); ++i) {
        const bool opening = i + 1 < posts.size() && posts[i + 1].what == platform::status_title_what;
        if (posts[i].what == platform::status_title_what)
            runs.emplace_back();
        else if (!opening && !runs.empty())
            runs.back().push_back(posts[i].percent);
    }
    return runs;
}

// One thread applies rain erosion while another writes its properties and a
// third reads them, as the palette does. Every line takes the engine's lock,
// so a write lands between two runs, never inside one: each run's loop posts
// i/n for one n from start to end.
TEST_F(ThreadedToolRun, PropertyWritesThroughTheEngineLandBetweenRuns)
{
    terrainscript::engine &e = *terrainscript::scriptengine();
    run("use \"rain-erode\"");
    run("set \"num-iterations\" = 3");

    std::atomic<bool> done{false};
    std::thread applier([&] {
        for (int i = 0; i < 12; ++i)
            EXPECT_EQ(e.execute("apply\n"), 0);
        done = true;
    });
    std::thread writer([&] {
        for (int i = 0; !done; ++i) {
            EXPECT_EQ(e.execute("set \"num-iterations\" = " + std::to_string(1 + i % 4) + "\n"), 0);
            EXPECT_EQ(e.execute("set \"slough\" = 0.0" + std::to_string(1 + i % 9) + "\n"), 0);
            std::this_thread::yield();
        }
    });
    std::thread reader([&] {
        while (!done) {
            std::int32_t n = 0;
            float slough = 0.0f;
            EXPECT_EQ(terrainscript::objectmgr()->get_int_property("rain-erode", "num-iterations", &n), 0);
            EXPECT_EQ(terrainscript::objectmgr()->get_float_property("rain-erode", "slough", &slough), 0);
            EXPECT_GE(n, 1);
        }
    });
    applier.join();
    writer.join();
    reader.join();

    const auto runs = loop_percents(sink.posts);
    ASSERT_EQ(runs.size(), 12u);
    for (const std::vector<float> &percents : runs) {
        const std::size_t n = percents.size();
        for (std::size_t i = 0; i < n; ++i)
            EXPECT_EQ(percents[i], static_cast<float>(i) / static_cast<float>(n)) << "a run of " << n;
    }
}

// Lines that select each tool with settings that keep its runs short.
const std::vector<std::vector<std::string>> small_tools = {
    {"use \"cf-builder\"", "set \"num-iterations\" = 2"},
    {"use \"cf-peak-builder\"", "set \"num-iterations\" = 2", "set \"peak-size\" = 8.0"},
    {"use \"ridge-erode\"", "set \"erosion-percent\" = 0.5"},
    {"use \"ridge-deposit\"", "set \"deposit-percent\" = 0.5"},
    {"use \"fractal-deposit\"", "set \"deposit-percent\" = 0.5"},
    {"use \"rain-erode\"", "set \"num-iterations\" = 1"},
    {"use \"fractal-builder\"", "set \"end-x\" = 32.0", "set \"end-y\" = 32.0"},
};

// Every tool applied from several threads at once, each selecting its own
// tool first: the runs take turns on the one terrain.
TEST_F(ThreadedToolRun, RunsOfAllToolsFromSeveralThreadsTakeTurns)
{
    for (const auto &lines : small_tools)
        for (const std::string &line : lines)
            run(line);

    terrainscript::engine &e = *terrainscript::scriptengine();
    std::vector<std::thread> threads;
    for (const auto &lines : small_tools)
        threads.emplace_back([&e, use = lines.front()] {
            for (int i = 0; i < 4; ++i) {
                // Another thread may select between these two lines; the
                // apply then runs that thread's tool, which is as good.
                EXPECT_EQ(e.execute(use + "\n"), 0);
                EXPECT_EQ(e.execute("apply\n"), 0);
            }
        });
    for (auto &t : threads)
        t.join();
}

// Cancel requests from another thread, with no lock, at any moment of the
// runs of every tool, as the Cancel button and Esc make them: every run ends.
TEST_F(ThreadedToolRun, CancellingAtAnyMomentEndsEveryRun)
{
    for (const auto &lines : small_tools) {
        for (const std::string &line : lines)
            run(line);
        std::atomic<bool> done{false};
        std::thread canceller([&] {
            for (unsigned i = 0; !done; ++i) {
                set.control.cancel_current();
                std::this_thread::sleep_for(std::chrono::microseconds(i % 7 * 50));
            }
        });
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(run("apply"), "") << lines.front();
        done = true;
        canceller.join();
    }
}

} // namespace
