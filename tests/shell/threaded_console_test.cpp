/*
 * Checks the console when threads other than the GUI's print to it, hold it or keep the engine
 * busy. Printed text and holds take effect later, when the GUI thread handles events, so the tests
 * poll the console text with eventually(). The rule under test is that the prompt comes back only
 * after the running line and the last hold have ended, with text typed meanwhile kept for it.
 */
#include <future>
#include <iostream>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "console_fixture.h"
#include "script/engine.h"

namespace
{

using ThreadedConsole = console_test;

std::string line_of(int thread, int index)
{
    return "thread " + std::to_string(thread) + " line " + std::to_string(index) + " " +
           std::string(std::size_t(20 + (thread * 7 + index) % 50), char('a' + thread)) + "\n";
}

TEST_F(ThreadedConsole, OutputFromSeveralThreadsArrivesWholeAndInEachThreadsOrder)
{
    constexpr int threads = 6;
    constexpr int lines = 300;
    const std::string long_line = "long " + std::string(5000, 'x') + "\n";
    {
        std::vector<std::jthread> writers;
        for (int t = 0; t < threads; ++t)
            writers.emplace_back([t, &long_line] {
                for (int i = 0; i < lines; ++i)
                    std::cout << line_of(t, i);
                if (t == 0)
                    std::cout << long_line;
            });
    }
    // 6 * 300 numbered lines and the long one make 1801.
    const std::size_t expected = std::size_t(threads * lines) + 1;
    std::vector<std::string> shown;
    ASSERT_TRUE(gui_test::eventually([&] {
        if (!prompt_back())
            return false;
        // Each poll parses the whole text afresh, so shown is cleared first. getline drops the
        // newline, which is put back to match what was written.
        std::istringstream text(console.text());
        shown.clear();
        for (std::string l; std::getline(text, l);)
            if (l.starts_with("thread ") || l.starts_with("long "))
                shown.push_back(l + "\n");
        return shown.size() >= expected;
    }));
    // The wait also ends with too many lines, so the exact count is checked here.
    ASSERT_EQ(shown.size(), expected);

    // The index expected next from each thread. Threads may interleave freely, but each one's own
    // lines must count up from 0.
    std::vector<int> next(threads, 0);
    for (const std::string &l : shown) {
        if (l.starts_with("long ")) {
            EXPECT_EQ(l, long_line);
            continue;
        }
        // "thread " is 7 characters long, so l[7] is the thread number; this works for single
        // digits only.
        const int t = l[7] - '0';
        ASSERT_GE(t, 0);
        ASSERT_LT(t, threads);
        EXPECT_EQ(l, line_of(t, next[t])) << "torn or out of order";
        ++next[t];
    }
    EXPECT_TRUE(console.text().ends_with("\ncommand: "));
}

TEST_F(ThreadedConsole, HoldsFromOtherThreadsKeepDisplayModeUntilTheLastRelease)
{
    // Two holds and one release leave one hold, so display mode must last. The join blocks the GUI
    // thread, so these calls have to return without its help.
    std::thread([&] {
        console.holdDisplay("[1]-(0) started\n");
        console.holdDisplay("[2]-(1) started\n");
        console.releaseDisplay("[2] done\n");
    }).join();
    ASSERT_TRUE(gui_test::eventually([&] { return console.text().ends_with("[2] done\n"); })) << console.text();
    EXPECT_FALSE(console.commandMode());
    type("kept");
    EXPECT_TRUE(console.text().ends_with("[2] done\n")) << "typing waits below the output";
    EXPECT_EQ(console.typedAhead(), "kept");

    std::thread([&] { console.releaseDisplay("[1] done\n"); }).join();
    ASSERT_TRUE(gui_test::eventually([&] { return console.commandMode(); }));
    EXPECT_TRUE(
        console.text().ends_with("banner\n\n[1]-(0) started\n[2]-(1) started\n[2] done\n[1] done\ncommand: kept"))
        << console.text();
}

TEST_F(ThreadedConsole, PromptWaitsForTheRunningLineEvenWhenOtherOutputArrives)
{
    // A line held up behind the engine lock keeps the console in display mode,
    // whatever else is printed meanwhile.
    std::thread holder;
    std::promise<void> taken;
    std::promise<void> release;
    holder = std::thread([&] {
        std::lock_guard g(terrainscript::scriptengine()->lock);
        taken.set_value();
        release.get_future().wait();
    });
    // Without this wait the line typed below could get the engine lock first and finish before the
    // holder takes it.
    taken.get_future().wait();
    type("help properties");
    press(Qt::Key_Return);
    std::cout << "meanwhile\n" << std::flush;
    ASSERT_TRUE(gui_test::eventually([&] { return console.text().ends_with("meanwhile\n"); })) << console.text();
    EXPECT_FALSE(console.commandMode());
    release.set_value();
    holder.join();
    ASSERT_TRUE(gui_test::eventually([&] { return prompt_back(); }));
    EXPECT_TRUE(console.text().ends_with("help properties\nmeanwhile\ncommand: ")) << console.text();
}

} // namespace
