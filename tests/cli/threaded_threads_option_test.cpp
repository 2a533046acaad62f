/*
 * Runs one script with one seed at several thread counts and requires identical bytes in the saved
 * heightmap and the PNG. The run with a single thread comes first and its two files are kept as
 * the reference for the later ones. Since the seed is fixed, a difference points to the number of
 * threads.
 */
#include <algorithm>
#include <string>
#include <thread>

#include "cli_run.h"

namespace
{

using ThreadedThreadsOption = cli_test;

// Short runs of the tiled rain sweep and the three erosion models after a
// rough start, through vellacor-cli.
const char *const erosion_script = "use \"cf-builder\"\n"
                                   "set \"num-iterations\" = 200\n"
                                   "apply\n"
                                   "use \"rain-erode\"\n"
                                   "properties\n"
                                   "\"num-iterations\" = 2\n"
                                   "\"schedule\" = \"tiled\"\n"
                                   "end-properties\n"
                                   "apply\n"
                                   "use \"hydraulic-erode\"\n"
                                   "set \"num-iterations\" = 15\n"
                                   "apply\n"
                                   "use \"thermal-erode\"\n"
                                   "set \"num-iterations\" = 5\n"
                                   "apply\n"
                                   "use \"droplet-erode\"\n"
                                   "set \"num-droplets\" = 40000\n"
                                   "apply\n";

TEST_F(ThreadedThreadsOption, TheSameHeightsAndImageForAnyNumberOfThreads)
{
    write_file(at("erode.ts"), erosion_script);
    // hardware_concurrency() may return 0 when the count is not known, so it is raised to 1. It
    // may also repeat a count already in the list, which only runs that case twice.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    std::string heights, image;
    for (unsigned threads : {1u, 2u, 7u, cores}) {
        SCOPED_TRACE(threads);
        const cli_result result = run({"--quiet", "--seed", "9", "--threads", std::to_string(threads), "--save",
                                       "out.hm", "--png", "out.png", "erode.ts"});
        ASSERT_EQ(result.status, 0) << result.out;
        // Empty heights mark the first pass, which has nothing to compare with. Each later pass
        // overwrites out.hm and out.png, so the reference has to be held in memory.
        if (heights.empty()) {
            heights = read_file(at("out.hm"));
            image = read_file(at("out.png"));
            continue;
        }
        EXPECT_TRUE(read_file(at("out.hm")) == heights);
        EXPECT_TRUE(read_file(at("out.png")) == image);
    }
}

} // namespace
