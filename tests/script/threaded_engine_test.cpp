/*
 * Sends lines to one engine from six threads at once and then checks the collected output for
 * mixed lines. The commands print slowly on purpose, and one of them runs a second line from
 * inside the first, so both waiting between threads and re-entry on one thread are exercised.
 */
#include <string>
#include <thread>
#include <vector>

#include "engine_fixture.h"

namespace
{

// Prints its argument in many small pieces, yielding between them, so that
// any interleaving of two lines would show in the output.
class burst_op : public terrainscript::engine_functor_op
{
  public:
    void operator()(terrainscript::engine &e, std::string &args) override
    {
        e.trim_left(args);
        for (int i = 0; i < 50; ++i) {
            e.printf("%s", args.c_str());
            std::this_thread::yield();
        }
        e.printf("\n");
    }
};

// Runs a nested line from inside a command on the same thread.
class nest_op : public terrainscript::engine_functor_op
{
  public:
    // The outer line is still running here, so the engine must let the same thread in again, or
    // this call would never return.
    void operator()(terrainscript::engine &e, std::string &) override { e.execute("burst n"); }
};

class ThreadedEngine : public engine_test
{
};

TEST_F(ThreadedEngine, LinesFromSeveralThreadsNeverInterleave)
{
    auto &e = *terrainscript::scriptengine();
    auto saved = e.ops;
    burst_op burst;
    nest_op nest;
    e.register_op("burst", &burst);
    e.register_op("nest", &nest);

    const std::vector<std::string> letters = {"a", "b", "c", "d", "e", "f"};
    std::vector<std::thread> threads;
    for (const std::string &letter : letters)
        threads.emplace_back([&, letter] {
            for (int i = 0; i < 20; ++i) {
                EXPECT_EQ(e.execute("burst " + letter), 0);
                EXPECT_EQ(e.execute("nest"), 0);
            }
        });
    for (auto &t : threads)
        t.join();
    // Safe to swap only after the joins, when no thread can be looking up a command.
    e.ops = saved;

    std::string out = take_out();
    std::size_t lines = 0;
    for (std::size_t start = 0; start < out.size(); ++lines) {
        std::size_t end = out.find('\n', start);
        ASSERT_NE(end, std::string::npos);
        std::string line = out.substr(start, end - start);
        ASSERT_EQ(line.size(), 50u);
        EXPECT_EQ(line.find_first_not_of(line[0]), std::string::npos) << line;
        start = end + 1;
    }
    // Each thread sends 20 direct and 20 nested lines, so six letters give 240.
    EXPECT_EQ(lines, letters.size() * 40);
}

} // namespace
