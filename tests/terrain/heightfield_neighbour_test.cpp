/*
 * Checks getlowestpoint and gethighestpoint, which look at the eight samples around a position and
 * return the place of the lowest or highest. Small terrains with a few samples changed pin down
 * the rules for ties, NaN and the map's edge; random terrains are then compared with a plain
 * search in the reference namespace. The neighbour visited first wins a tie, so the visiting order
 * is part of what is tested.
 */
#include <gtest/gtest.h>
#include <limits>
#include <random>

#include "reference/neighbour.h"
#include "reference/random_terrain.h"
#include "terrain/heightfield.h"

namespace
{

using platform::point;

const float nan = std::numeric_limits<float>::quiet_NaN();

TEST(HeightfieldNeighbour, FlatTerrainGivesUpperLeftBothWays)
{
    terrainutil::heightfield hf(16, 16);
    EXPECT_EQ(hf.getlowestpoint(5, 5), (point{4, 4}));
    EXPECT_EQ(hf.gethighestpoint(5, 5), (point{4, 4}));
}

// Each neighbour alone lower than the others is found, whatever its place in
// the visiting order; the sample itself never counts.
TEST(HeightfieldNeighbour, FindsEachNeighbourAlone)
{
    const point around[] = {{4, 4}, {6, 4}, {6, 6}, {4, 6}, {5, 4}, {5, 6}, {6, 5}, {4, 5}};
    for (const point &p : around) {
        terrainutil::heightfield hf(16, 16);
        // Lower than everything else, so a lowest search that counted the centre would answer (5,
        // 5).
        hf.sample(5, 5) = -100.0f;
        hf.sample(p.x, p.y) = 50.0f;
        EXPECT_EQ(hf.getlowestpoint(5, 5), p);
        hf.sample(p.x, p.y) = 150.0f;
        EXPECT_EQ(hf.gethighestpoint(5, 5), p) << "(" << p.x << "," << p.y << ")";
    }
}

TEST(HeightfieldNeighbour, TieKeepsTheEarlierVisit)
{
    terrainutil::heightfield hf(16, 16);
    hf.sample(5, 6) = 50.0f; // (x, y + 1), visited fifth
    hf.sample(6, 5) = 50.0f; // (x + 1, y), visited sixth
    hf.sample(4, 5) = 50.0f; // (x - 1, y), visited last
    EXPECT_EQ(hf.getlowestpoint(5, 5), (point{5, 6}));
}

TEST(HeightfieldNeighbour, NanNeverReplacesAndIsNeverReplaced)
{
    terrainutil::heightfield hf(16, 16);
    hf.sample(6, 4) = nan;
    hf.sample(4, 6) = 50.0f;
    EXPECT_EQ(hf.getlowestpoint(5, 5), (point{4, 6}));
    hf.sample(4, 4) = nan; // the first candidate: nothing compares lower than it
    EXPECT_EQ(hf.getlowestpoint(5, 5), (point{4, 4}));
    EXPECT_EQ(hf.gethighestpoint(5, 5), (point{4, 4}));
}

TEST(HeightfieldNeighbour, ResultIsNotWrapped)
{
    terrainutil::heightfield hf(16, 16);
    hf.sample(15, 1) = 50.0f; // the neighbour (-1, 1) of (0, 0)
    // The height is read through the wrap, at (15, 1), but the answer keeps x = -1, so a caller
    // may get a point outside 0 to 15.
    EXPECT_EQ(hf.getlowestpoint(0, 0), (point{-1, 1}));
    EXPECT_EQ(hf.gethighestpoint(15, 15), (point{14, 14}));
    hf.sample(0, 0) = 150.0f; // the neighbour (16, 16) of (15, 15)
    EXPECT_EQ(hf.gethighestpoint(15, 15), (point{16, 16}));
}

TEST(HeightfieldNeighbour, MatchesPlainSearchOnRandomTerrain)
{
    std::mt19937 gen(11);
    std::uniform_real_distribution<float> coordinate(-40.0f, 40.0f);
    for (std::uint32_t seed = 0; seed < 20; ++seed) {
        // Whole heights make ties common.
        terrainutil::heightfield hf = reference::random_terrain(16, 8, seed, 0.05);
        // A NaN height stays NaN through the division and the floor, so NaN cases remain beside
        // the ties.
        for (std::size_t i = 0; i < 16 * 8; ++i)
            hf.data()[i] = std::floor(hf.data()[i] / 20.0f);
        for (int n = 0; n < 200; ++n) {
            float x = coordinate(gen), y = coordinate(gen);
            // Odd n asks at whole coordinates, even n between samples; both kinds range far
            // outside the 16 x 8 map and wrap.
            if (n % 2)
                x = std::round(x), y = std::round(y);
            EXPECT_EQ(hf.getlowestpoint(x, y), reference::getlowestpoint(hf, x, y));
            EXPECT_EQ(hf.gethighestpoint(x, y), reference::gethighestpoint(hf, x, y));
        }
    }
}

} // namespace
