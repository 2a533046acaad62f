#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

#include "cli/cli_run.h"
#include "support/child_message.h"

// The most memory a vellacor-cli run held at once, as /usr/bin/time -v gives it.
class peak_memory : public cli_test
{
  protected:
    std::size_t peak_bytes(const std::vector<std::string> &args, const std::string &input)
    {
        const pid_t child = start(args, input);
        int status = 0;
        rusage usage{};
        if (child <= 0 || ::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
            WEXITSTATUS(status) != 0) {
            ADD_FAILURE() << "vellacor-cli " << testing::PrintToString(args) << " failed: " << read_file(at(".stderr"));
            return 0;
        }
        return std::size_t(usage.ru_maxrss) * 1024;
    }

    // Hills with flat tops and a little noise: rain changes most samples
    // but not all, so the history keeps runs of them.
    void write_hills(const std::string &name, std::uint32_t side)
    {
        std::ofstream out(at(name), std::ios::binary);
        out.write(reinterpret_cast<const char *>(&side), 4).write(reinterpret_cast<const char *>(&side), 4);
        std::vector<float> row(side);
        std::uint32_t noise = 1;
        for (std::uint32_t y = 0; y < side; ++y) {
            for (std::uint32_t x = 0; x < side; ++x) {
                noise = noise * 1664525u + 1013904223u;
                const float hill = 100.0f * std::sin(float(x) / 53.0f) * std::cos(float(y) / 71.0f);
                row[x] = std::fmin(hill + float(noise >> 8) * 0x1p-25f, 60.0f);
            }
            out.write(reinterpret_cast<const char *>(row.data()), std::streamsize(sizeof(float) * side));
        }
    }
};

// Beyond what opening and saving the map take, an erosion in a run may hold
// two more maps' worth, and an eighth for its threads and tiles: the
// history's copy of the terrain from before it, and the sweeps' working copy
// or, once that is gone, the step the history makes.
TEST_F(peak_memory, OfATiledRainErosionIsAtMostTwoMapsBeyondOpenAndSave)
{
    if (!address_space_limits_work)
        GTEST_SKIP() << "the sanitizers' shadow memory counts in the peak";
    constexpr std::uint32_t side = 4096;
    constexpr std::size_t map_bytes = std::size_t(4) * side * side;
    write_hills("hills.hm", side);
    const std::size_t open_and_save = peak_bytes({"--quiet", "--open", "hills.hm", "--save", "probe.hm"}, "");
    const std::size_t eroded =
        peak_bytes({"--quiet", "--threads", "4", "--open", "hills.hm", "--save", "eroded.hm"},
                   "use \"rain-erode\"\nset \"schedule\" = \"tiled\"\nset \"num-iterations\" = 2\napply\nrelease\n");
    EXPECT_LE(eroded, open_and_save + 2 * map_bytes + map_bytes / 8)
        << "opening and saving peak at " << open_and_save / 1024 << " KiB, the erosion at " << eroded / 1024 << " KiB";
    EXPECT_NE(read_file(at("eroded.hm")), read_file(at("hills.hm")));
}
