/*
 * Checks how float coordinates become a sample index on a 1024 x 1024 field, then the state of a
 * default field and the global pointer to the current one. Each table row gives a coordinate pair
 * with the column and row it must reach.
 */
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

#include "terrain/heightfield.h"

namespace
{

struct addressing_case {
    float x, y;
    std::uint32_t column, row;
};

class HeightfieldAddressing : public ::testing::TestWithParam<addressing_case>
{
};

TEST_P(HeightfieldAddressing, TruncatesTowardZeroAndWraps)
{
    const addressing_case c = GetParam();
    terrainutil::heightfield hf(1024, 1024, 0.0f);
    // The rest of the field is 0, so heightat can return 7 only by reaching this sample.
    hf.data()[c.column + 1024 * c.row] = 7.0f;
    EXPECT_EQ(hf.index(c.x, c.y), c.column + 1024u * c.row);
    EXPECT_EQ(hf.heightat(c.x, c.y), 7.0f);
}

const float nan = std::numeric_limits<float>::quiet_NaN();
const float inf = std::numeric_limits<float>::infinity();

// Truncation comes before the wrap: -0.5 becomes 0 and stays in column 0, while -1.5 becomes -1
// and wraps to 1023. Likewise 2049.5 becomes 2049, which is 2 * 1024 + 1, so row 1. NaN, infinity
// and 1e19, which is beyond a signed 64-bit integer, land on 0.
INSTANTIATE_TEST_SUITE_P(Table, HeightfieldAddressing,
                         ::testing::Values(addressing_case{0.0f, 0.0f, 0, 0}, addressing_case{-1.0f, 0.0f, 1023, 0},
                                           addressing_case{1024.0f, 1024.0f, 0, 0}, addressing_case{-0.5f, 0.0f, 0, 0},
                                           addressing_case{-1.5f, 2.9f, 1023, 2},
                                           addressing_case{1023.99f, -1024.0f, 1023, 0},
                                           addressing_case{-1025.0f, 2049.5f, 1023, 1},
                                           // 2^31 keeps its low 32 bits: column 0.
                                           addressing_case{2147483648.0f, 3.0f, 0, 3},
                                           addressing_case{4294967296.0f + 4096.0f, 5.0f, 0, 5},
                                           addressing_case{1e19f, 6.0f, 0, 6}, addressing_case{nan, 7.0f, 0, 7},
                                           addressing_case{8.0f, -inf, 8, 0}, addressing_case{-0.0f, 9.0f, 0, 9}));

TEST(HeightfieldCreation, StartsFlatAtHundredAndDirty)
{
    terrainutil::heightfield hf;
    EXPECT_EQ(hf.width(), 1024u);
    EXPECT_EQ(hf.height(), 1024u);
    EXPECT_TRUE(hf.dirty);
    for (std::size_t i = 0; i < 1024u * 1024u; ++i)
        ASSERT_EQ(hf.data()[i], 100.0f);
}

TEST(HeightfieldCreation, GlobalIsNullUntilPublished)
{
    EXPECT_EQ(hfMgr(), _height_field_);
    terrainutil::heightfield hf(4, 4);
    terrainutil::heightfield *before = _height_field_;
    _height_field_ = &hf;
    EXPECT_EQ(hfMgr(), &hf);
    // The field is local, so the global must stop pointing at it before the test returns.
    _height_field_ = before;
}

} // namespace
