/*
 * Pins down which properties each tool asks for when its properties change, in what order and
 * through which typed getter. A template subclass logs the float and int reads and passes them on,
 * a helper calls properties_changed once on a fresh instance and returns the log, and a table
 * pairs that helper with the exact list expected of each tool. Reads through any other getter
 * leave no entry.
 */
#include <functional>
#include <string>
#include <vector>

#include "support/tool_fixture.h"
#include "terrain/tools/collagen_builder.h"
#include "terrain/tools/collagen_peak_builder.h"
#include "terrain/tools/fractal_builder.h"
#include "terrain/tools/fractal_deposit.h"
#include "terrain/tools/rain_erode.h"
#include "terrain/tools/ridge_deposit.h"
#include "terrain/tools/ridge_erode.h"

namespace
{

// A tool that notes every property its properties_changed reads, with the getter's type.
template <class Tool> class read_log : public Tool
{
  public:
    // The read is logged before it is passed on, so one that fails is noted too, and the tool
    // still receives the value its base class finds.
    int get_float_property(std::string name, float *out) override
    {
        reads.push_back("float " + name);
        return Tool::get_float_property(name, out);
    }
    int get_int_property(std::string name, std::int32_t *out) override
    {
        reads.push_back("int " + name);
        return Tool::get_int_property(name, out);
    }
    std::vector<std::string> reads;
};

template <class Tool> std::vector<std::string> reads_of()
{
    // While the base constructor runs these overrides are not yet in effect, so the log holds only
    // reads made by the call below, not those of construction.
    read_log<Tool> tool;
    tool.properties_changed();
    return tool.reads;
}

struct read_case {
    const char *tool;
    // One signature for every instance of the template lets tools of different types share a
    // table.
    std::function<std::vector<std::string>()> reads;
    std::vector<std::string> expected;
};

using ToolProperties = tool_test;

TEST_F(ToolProperties, AreReadOnEveryChangeInTheirOwnOrderWithTheirOwnType)
{
    const read_case cases[] = {
        {"cf-builder",
         reads_of<terraintool::collagen_builder>,
         {"int num-iterations", "float ridge-width", "float ridge-height"}},
        {"cf-peak-builder",
         reads_of<terraintool::collagen_peak_builder>,
         {"int num-iterations", "float ridge-width", "float ridge-height", "float peak-size", "float start-x",
          "float start-y"}},
        {"ridge-erode",
         reads_of<terraintool::erode>,
         {"float erosion-length", "float erosion-width", "float erosion-depth", "float start-x", "float start-y",
          "float end-x", "float end-y", "float erosion-percent"}},
        {"ridge-deposit",
         reads_of<terraintool::deposit>,
         {"float deposit-length", "float deposit-width", "float deposit-depth", "float start-x", "float start-y",
          "float end-x", "float end-y", "float deposit-percent"}},
        {"rain-erode", reads_of<terraintool::rain_erode>, {"int num-iterations", "float slough", "float slough-width"}},
        {"fractal-builder",
         reads_of<terraintool::fractalizer>,
         {"float maximum-change", "float rate-of-change", "float start-x", "float start-y", "float end-x",
          "float end-y"}},
        // The percent is read before the two subdivision properties, though created after them.
        {"fractal-deposit",
         reads_of<terraintool::fractal_deposit>,
         {"float deposit-length", "float deposit-width", "float deposit-depth", "float deposit-percent",
          "float maximum-change", "float rate-of-change", "float start-x", "float start-y", "float end-x",
          "float end-y"}},
    };
    // Vectors compare by length and by position, so a missing, extra, repeated or swapped read
    // fails, and so does the right name with the wrong type.
    for (const read_case &c : cases)
        EXPECT_EQ(c.reads(), c.expected) << c.tool;
}

} // namespace
