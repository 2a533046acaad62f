#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

#include "cli_run.h"

namespace
{

std::filesystem::path examples_dir()
{
    return std::filesystem::path(VELLACOR_SOURCE_DIR) / "examples";
}

// Every example runs through without a refused line and reshapes the terrain.
TEST_F(cli_test, ExamplesRenderWithEveryLineAccepted)
{
    ASSERT_EQ(run({"--save", "flat.hm"}).status, 0);
    for (const char *name : {"faulted-landscape", "mountain", "eroded-valley", "fractal-island", "river-valley"}) {
        SCOPED_TRACE(name);
        const std::filesystem::path script = examples_dir() / (std::string(name) + ".ts");
        ASSERT_TRUE(std::filesystem::exists(script)) << script;
        const cli_result result = run({"--quiet", "--seed", "7", "--save", "out.hm", "--png", "out.png", script});
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.out.find("could not"), std::string::npos) << result.out;
        EXPECT_NE(read_file(at("out.hm")), read_file(at("flat.hm")));
        EXPECT_TRUE(std::filesystem::exists(at("out.png")));
    }
}

// How water would drain a map: each sample sends what reaches it to its
// steepest lower neighbour of eight (none past the edges), highest first.
struct drainage {
    std::vector<double> area; // samples that drain through each sample, itself included
    long pits = 0;            // samples lower than all eight neighbours
};

drainage drain(const std::vector<float> &h, int side)
{
    drainage d;
    d.area.assign(h.size(), 1.0);
    std::vector<int> order(h.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int a, int b) { return h[a] > h[b]; });
    for (int c : order) {
        const int x = c % side, y = c / side;
        int lowest = -1;
        float steepest = 0.0f;
        bool pit = true;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int nx = x + dx, ny = y + dy;
                if ((dx == 0 && dy == 0) || nx < 0 || ny < 0 || nx >= side || ny >= side)
                    continue;
                const int n = ny * side + nx;
                pit = pit && h[c] < h[n];
                const float drop = (h[c] - h[n]) / (dx != 0 && dy != 0 ? 1.41421356f : 1.0f);
                if (drop > steepest) {
                    steepest = drop;
                    lowest = n;
                }
            }
        d.pits += pit;
        if (lowest >= 0)
            d.area[std::size_t(lowest)] += d.area[std::size_t(c)];
    }
    return d;
}

// The river valley is mountains whose water gathers into long channels down
// in the valleys, not a rough surface of rills and pits: few pits, a wide
// catchment, many samples on channels, and those lower than the map around.
TEST_F(cli_test, RiverValleyDrainsThroughChannelsInItsLows)
{
    const cli_result result =
        run({"--quiet", "--seed", "3", "--export", "out.r32", examples_dir() / "river-valley.ts"});
    ASSERT_EQ(result.status, 0) << result.out;
    const std::string bytes = read_file(at("out.r32"));
    const int side = 1024;
    ASSERT_EQ(bytes.size(), std::size_t(side) * side * sizeof(float));
    std::vector<float> h(std::size_t(side) * side);
    std::memcpy(h.data(), bytes.data(), bytes.size());

    const auto [lowest, highest] = std::minmax_element(h.begin(), h.end());
    EXPECT_GE(*highest - *lowest, 150.0f) << "ridges stand above the valleys";
    const drainage d = drain(h, side);
    EXPECT_LT(d.pits, long(h.size() / 50));
    EXPECT_GE(*std::max_element(d.area.begin(), d.area.end()), 4000.0) << "a catchment of thousands of samples";
    double all = 0.0, on_channels = 0.0;
    long channel_samples = 0;
    for (std::size_t i = 0; i < h.size(); ++i) {
        all += h[i];
        if (d.area[i] >= 1000.0) {
            on_channels += h[i];
            ++channel_samples;
        }
    }
    EXPECT_GE(channel_samples, 1500) << "a network of channels, not one";
    ASSERT_GT(channel_samples, 0);
    EXPECT_LT(on_channels / double(channel_samples), all / double(h.size()) - 10.0) << "channels run in the lows";
}

} // namespace
