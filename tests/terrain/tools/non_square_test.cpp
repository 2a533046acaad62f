#include "platform/clock_seed.h"
#include "reference/tool_reference.h"
#include "support/tool_fixture.h"
#include "terrain/tools/collagen_builder.h"
#include "terrain/tools/fractal_builder.h"
#include "terrain/tools/rain_erode.h"

namespace
{

// The tools on a terrain twice as wide as high: every coordinate wraps by
// its own side, and what depends on the size reads the terrain's.
class NonSquareTerrain : public tool_test
{
  protected:
    NonSquareTerrain()
    {
        hf = terrainutil::heightfield(128, 64);
        roughen(hf, 21);
    }
};

TEST_F(NonSquareTerrain, CollagenBuilderDrawsAcrossBothSides)
{
    terraintool::collagen_builder tool;
    tool.set_int_property("num-iterations", 40);
    tool.set_float_property("ridge-width", 3.5f);
    tool.set_float_property("ridge-height", 1.5f);
    terrainutil::heightfield expected = hf;
    srandom(5);
    tool.apply();
    srandom(5);
    reference::collagen_build(expected, 40, 3.5f, 1.5f);
    EXPECT_TRUE(same_heights(hf, expected));
}

TEST_F(NonSquareTerrain, RainErosionWrapsEachAxisByItsOwnSide)
{
    terraintool::rain_erode tool;
    tool.set_int_property("num-iterations", 2);
    tool.set_float_property("slough-width", 2.5f);
    terrainutil::heightfield expected = hf;
    tool.apply();
    reference::rain_erode(expected, 2, 0.1f, 2.5f);
    EXPECT_TRUE(same_heights(hf, expected));
}

// Its area defaults to the whole terrain as it is when the tool is made.
TEST_F(NonSquareTerrain, FractalizerCoversTheWholeTerrainByDefault)
{
    terraintool::fractalizer tool;
    float end_x = 0.0f, end_y = 0.0f;
    tool.get_float_property("end-x", &end_x);
    tool.get_float_property("end-y", &end_y);
    EXPECT_EQ(end_x, 128.0f);
    EXPECT_EQ(end_y, 64.0f);
    terrainutil::heightfield expected = hf;
    platform::fix_clock_seed(77);
    tool.apply();
    reference::fractalize(expected, {0.0f, 0.0f, 128.0f, 64.0f, 50.0f, 0.2f}, 77);
    EXPECT_TRUE(same_heights(hf, expected));
}

} // namespace
