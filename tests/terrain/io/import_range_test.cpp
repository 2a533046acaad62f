#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "terrain/io/export_options.h"

namespace
{

// A range is taken only where every height it maps to is a float: beyond
// that, an import came in as infinities and, where the span overflowed a
// double, as nan at the lowest sample, and was reported as done.
TEST(ImportRange, EndsBeyondAFloatAreRefused)
{
    struct read {
        std::string text;
        bool taken;
    };
    for (const read &r : std::vector<read>{
             {"10.5,700", true},
             {"-3.4028235e38,3.4028235e38", true},
             {"-1.7e308,1.7e308", false},
             {"0,3.40282357e38", false},
             {"-1e39,0", false},
         }) {
        SCOPED_TRACE(r.text);
        terrainutil::import_range range;
        std::string error;
        EXPECT_EQ(terrainutil::parse_import_range(r.text, range, error, "range"), r.taken);
        if (r.taken) {
            EXPECT_TRUE(std::isfinite(float(range.lowest)) && std::isfinite(float(range.highest)));
        } else {
            EXPECT_EQ(error,
                      "range needs heights that a 32-bit float holds, from -3.4028235e38 to 3.4028235e38, not \"" +
                          r.text + "\"");
        }
    }
}

} // namespace
