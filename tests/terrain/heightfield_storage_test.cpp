#include <gtest/gtest.h>
#include <memory>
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

} // namespace
