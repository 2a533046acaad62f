#include <gtest/gtest.h>
#include <memory>
#include <utility>
#include <vector>

#include "terrain/heightfield.h"

namespace
{

using terrainutil::heightfield;

std::vector<float> filled(std::size_t n, float value)
{
    return std::vector<float>(n, value);
}

// A view over the heights (the Python module's array) must go on seeing the
// terrain through every replacement of the same size, and must never be left
// pointing at freed memory by one of another size.
TEST(HeightfieldStorage, WhileViewedEveryReplacementOfTheSameSizeHappensInPlace)
{
    heightfield hf(64, 32, 1.0f);
    const std::shared_ptr<float> view = hf.storage();
    const float *before = hf.data();

    hf.assign(64, 32, filled(64 * 32, 2.0f));
    EXPECT_EQ(hf.data(), before);
    EXPECT_EQ(view.get()[100], 2.0f);

    hf = heightfield(64, 32, 3.0f);
    EXPECT_EQ(hf.data(), before);
    EXPECT_EQ(view.get()[100], 3.0f);

    const heightfield other(64, 32, 4.0f);
    hf = other;
    EXPECT_EQ(hf.data(), before);
    EXPECT_EQ(view.get()[64 * 32 - 1], 4.0f);
    EXPECT_NE(other.data(), hf.data());
}

TEST(HeightfieldStorage, AReplacementOfAnotherSizeLeavesTheOldHeightsToTheView)
{
    heightfield hf(64, 64, 5.0f);
    std::shared_ptr<float> view = hf.storage();
    hf.assign(128, 32, filled(128 * 32, 6.0f));
    EXPECT_EQ(hf.width(), 128u);
    EXPECT_NE(hf.data(), view.get());
    EXPECT_EQ(view.get()[64 * 64 - 1], 5.0f); // still the old heights, still readable
    EXPECT_EQ(hf.heightat(127, 31), 6.0f);

    // The same number of samples in another shape is another size too.
    view = hf.storage();
    hf.assign(64, 64, filled(64 * 64, 7.0f));
    EXPECT_NE(hf.data(), view.get());
    EXPECT_EQ(view.get()[0], 6.0f);
}

TEST(HeightfieldStorage, ACopyHasHeightsOfItsOwn)
{
    heightfield hf(64, 64, 1.0f);
    heightfield copy(hf);
    copy.sample(3, 4) = 9.0f;
    EXPECT_EQ(hf.heightat(3, 4), 1.0f);
    const heightfield moved(std::move(copy));
    EXPECT_EQ(moved.heightat(3, 4), 9.0f);
}

// A copy of the same size goes over the heights there are, viewed or not: the
// live view's spare copy must not make a new map every time.
TEST(HeightfieldStorage, ACopyOfTheSameSizeKeepsTheStorage)
{
    heightfield spare(64, 32, 1.0f);
    const float *before = spare.data();
    const heightfield other(64, 32, 8.0f);
    spare = other;
    EXPECT_EQ(spare.data(), before);
    EXPECT_EQ(spare.heightat(63, 31), 8.0f);

    const heightfield wider(128, 32, 9.0f);
    spare = wider;
    EXPECT_EQ(spare.width(), 128u);
    EXPECT_EQ(spare.heightat(127, 31), 9.0f);
}

// A moved-from terrain takes heights again, as std::swap has it do.
TEST(HeightfieldStorage, SwappedTerrainsTradeTheirHeights)
{
    heightfield a(64, 64, 1.0f), b(32, 16, 2.0f);
    std::swap(a, b);
    EXPECT_EQ(a.width(), 32u);
    EXPECT_EQ(a.heightat(31, 15), 2.0f);
    EXPECT_EQ(b.width(), 64u);
    EXPECT_EQ(b.heightat(63, 63), 1.0f);
}

} // namespace
