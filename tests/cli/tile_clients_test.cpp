#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "cli_run.h"
#include "client_tools.h"

namespace
{

// An export of 33 x 33 samples in 2 x 2 tiles of 17 x 17, which share their edges.
constexpr int tile_side = 17;
const std::vector<std::string> tiled{"--export-size", "33", "--tiles", "2x2"};

std::string tile(const std::string &stem, int i, int j, const std::string &extension)
{
    return stem + "_x" + std::to_string(i) + "_y" + std::to_string(j) + "." + extension;
}

// A float image as OpenImageIO reads it: one value per pixel, by (x, y).
using samples = std::map<std::pair<int, int>, double>;

samples dumped(const tool_result &dump)
{
    samples values;
    std::istringstream lines(dump.output);
    for (std::string line; std::getline(lines, line);) {
        int x = 0, y = 0;
        double value = 0;
        if (std::sscanf(line.c_str(), " Pixel (%d, %d): %lf", &x, &y, &value) == 3)
            values[{x, y}] = value;
    }
    return values;
}

class tile_clients_test : public cli_test
{
  protected:
    void SetUp() override { save_hills("9"); }

    cli_result exported(const std::string &file, std::vector<std::string> options = {})
    {
        options.insert(options.begin(), {"--quiet", "--open", "hills.hm", "--export", file});
        options.insert(options.end(), tiled.begin(), tiled.end());
        return run(options);
    }

    tool_result dump(const std::string &file) const { return run_tool("oiiotool --dumpdata " + at(file).string()); }
};

// OpenImageIO reads every float tile whole, and each edge a tile shares with
// its neighbour to the right or below holds the same samples in both.
TEST_F(tile_clients_test, NeighbouringFloatTilesShareTheirEdgeSamples)
{
    ASSERT_TRUE(have_tool("oiiotool") && have_tool("exrheader")) << "scripts/deps installs them";
    for (const std::string extension : {"tif", "exr"}) {
        SCOPED_TRACE(extension);
        ASSERT_EQ(exported("t." + extension).status, 0);
        std::map<std::pair<int, int>, samples> tiles;
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 2; ++i) {
                const std::string file = tile("t", i, j, extension);
                const tool_result read = dump(file);
                ASSERT_EQ(read.status, 0) << read.output;
                const samples &read_back = tiles[std::pair(i, j)] = dumped(read);
                EXPECT_EQ(read_back.size(), std::size_t(tile_side * tile_side)) << file;
                if (extension == "exr") {
                    const tool_result header = run_tool("exrheader " + at(file).string());
                    EXPECT_NE(header.output.find("dataWindow (type box2i): (0 0) - (16 16)"), std::string::npos)
                        << header.output;
                }
            }
        std::size_t across = 0, down = 0, unequal = 0;
        for (int k = 0; k < tile_side; ++k)
            for (int n = 0; n < 2; ++n) {
                across += tiles[{0, n}].at({tile_side - 1, k}) != tiles[{1, n}].at({0, k});
                down += tiles[{n, 0}].at({k, tile_side - 1}) != tiles[{n, 1}].at({k, 0});
                unequal += tiles[{0, n}].at({1, k}) != tiles[{1, n}].at({1, k});
            }
        EXPECT_EQ(across, 0u);
        EXPECT_EQ(down, 0u);
        EXPECT_GT(unequal, 0u) << "the tiles are not copies of one another";
    }
}

// assimp reads every mesh tile with its share of the samples: 16 x 16 cells,
// placed at its own place across and down, as high as the float tile of the
// same export says; the .obj tiles find the one material and its texture.
TEST_F(tile_clients_test, AssimpReadsEveryMeshTileInItsPlace)
{
    ASSERT_TRUE(have_tool("assimp") && have_tool("oiiotool")) << "scripts/deps installs them";
    ASSERT_EQ(exported("heights.tif").status, 0);
    const double xy = 2, z = 0.5, cells = tile_side - 1, top = 2 * cells * cells;
    for (const std::string extension : {"obj", "glb", "stl"}) {
        SCOPED_TRACE(extension);
        ASSERT_EQ(exported("m." + extension, {"--xy-scale", "2", "--z-scale", "0.5"}).status, 0);
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 2; ++i) {
                const std::string file = tile("m", i, j, extension);
                SCOPED_TRACE(file);
                const samples heights = dumped(dump(tile("heights", i, j, "tif")));
                ASSERT_FALSE(heights.empty());
                // Not views::values: clang 14 cannot use libstdc++ 12's ranges.
                const auto [lowest, highest] = std::minmax_element(
                    heights.begin(), heights.end(), [](const auto &a, const auto &b) { return a.second < b.second; });
                const double low = lowest->second, high = highest->second;
                const tool_result info = run_tool("assimp info " + at(file).string() + " -r");
                ASSERT_EQ(info.status, 0) << info.output;
                const point least = point_after(info.output, "Minimum point"),
                            most = point_after(info.output, "Maximum point");
                const double west = i * cells * xy, east = (i + 1) * cells * xy;
                const double north = j * cells * xy, south = (j + 1) * cells * xy;
                if (extension == "stl") {
                    // z up, rows running down y; the walls and base close the solid.
                    EXPECT_EQ(number_after(info.output, "Faces:"), top + 3 * 4 * cells) << info.output;
                    EXPECT_NEAR(least[1], -south, 1e-4);
                    EXPECT_NEAR(most[1], -north, 1e-4);
                    EXPECT_NEAR(most[2], high * z, 1e-4);
                    EXPECT_LT(least[2], low * z);
                } else {
                    EXPECT_EQ(number_after(info.output, "Faces:"), top) << info.output;
                    EXPECT_NEAR(least[1], low * z, 1e-4);
                    EXPECT_NEAR(most[1], high * z, 1e-4);
                    EXPECT_NEAR(least[2], north, 1e-4);
                    EXPECT_NEAR(most[2], south, 1e-4);
                }
                EXPECT_NEAR(least[0], west, 1e-4);
                EXPECT_NEAR(most[0], east, 1e-4);
                if (extension == "glb") {
                    EXPECT_EQ(number_after(info.output, "Vertices:"), double(tile_side * tile_side)) << info.output;
                    EXPECT_EQ(number_after(info.output, "Textures (embed.):"), 1) << info.output;
                }
                if (extension == "obj") {
                    EXPECT_NE(info.output.find("Texture Refs:\n    'm_texture.png'"), std::string::npos) << info.output;
                }
            }
    }
    // One material and one texture for every tile: the shaded terrain, a pixel a sample.
    EXPECT_NE(read_file(at("m.mtl")).find("map_Kd m_texture.png\n"), std::string::npos);
    const tool_result texture = run_tool("oiiotool --info " + at("m_texture.png").string());
    EXPECT_NE(texture.output.find("64 x   64, 3 channel, uint8 png"), std::string::npos) << texture.output;
}

} // namespace
