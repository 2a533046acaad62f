#include <gtest/gtest.h>
#include <string>

#include "terrain/tools/property_ranges.h"

namespace
{

TEST(PropertyRanges, AreThePaletteSlidersInPropertyUnits)
{
    struct row {
        const char *tool;
        const char *property;
        std::string range;
    };
    const row rows[] = {
        {"cf-peak-builder", "peak-size", "range 5.0 to 300.0"},
        {"cf-peak-builder", "ridge-height", "range -1.0 to 1.0"},
        {"cf-builder", "num-iterations", "range 1 to 50000"},
        {"ridge-erode", "erosion-percent", "range 0.001 to 1.0"},
        {"fractal-builder", "maximum-change", "range 0.01 to 500.0"},
        // The limits the rows mean, not the float products 0.099999994 and 1.02399993.
        {"hydraulic-erode", "rain", "range 0.0001 to 0.1"},
        {"thermal-erode", "talus-angle", "range 0.01 to 89.0"},
        {"droplet-erode", "inertia", "range 0.0 to 1.0"},
        // A string with fixed values names them.
        {"rain-erode", "schedule", "one of \"sequential\", \"tiled\""},
        // A point's coordinates have no slider; nor has what is not a property.
        {"ridge-erode", "start-x", ""},
        {"cf-builder", "peak-size", ""},
        {"bitmap-editor-view", "ridge-width", ""},
    };
    for (const row &r : rows)
        EXPECT_EQ(terraintool::property_range(r.tool, r.property), r.range) << r.tool << " " << r.property;
}

} // namespace
