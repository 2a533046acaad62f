/*
 * Feeds the terrain tools values no sensible user would enter and checks that each run either
 * refuses cleanly or finishes. Every tool in a table is built small, given one bad property and
 * applied to rough ground; its printed text, posts and heights then show which of the two
 * happened. Tools that count iterations also get counts of zero and below. The last test takes the
 * script route instead, selecting a registered tool by name, setting a property and applying it.
 */
#include <algorithm>
#include <climits>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock_seed.h"
#include "script/object_manager.h"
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

// A tool with small settings, so that every run of the sweep stays short.
struct small_tool {
    const char *script_name;
    // Builds a new tool for each run, so that a bad value never carries over into the next one.
    std::function<std::unique_ptr<terraintool::tool_base>()> make;
    // The properties that receive each bad value in turn.
    std::vector<std::string> float_properties;
    // Set for tools with a num-iterations property; it decides whether make lowers that count and
    // whether the tool joins the iteration tests.
    bool has_iterations;
};

// Shortens a ridge tool's run. The property names are passed in because the erode and deposit
// tools call them differently. Takes ownership of the tool and hands it back.
std::unique_ptr<terraintool::tool_base> small_ridge(std::unique_ptr<terraintool::tool_base> t, const char *length,
                                                    const char *percent)
{
    t->set_float_property(length, 2.0f);
    t->set_float_property(percent, 0.5f);
    return t;
}

const small_tool small_tools[] = {
    {"cf-builder",
     [] { return std::make_unique<terraintool::collagen_builder>(); },
     {"ridge-width", "ridge-height"},
     true},
    {"cf-peak-builder",
     [] {
         auto t = std::make_unique<terraintool::collagen_peak_builder>();
         t->set_float_property("start-x", 20.0f);
         t->set_float_property("peak-size", 10.0f);
         return t;
     },
     {"ridge-width", "ridge-height", "peak-size", "start-x", "start-y"},
     true},
    {"ridge-erode",
     [] { return small_ridge(std::make_unique<terraintool::erode>(), "erosion-length", "erosion-percent"); },
     {"erosion-length", "erosion-width", "erosion-depth", "start-x", "start-y", "end-x", "end-y", "erosion-percent"},
     false},
    {"ridge-deposit",
     [] { return small_ridge(std::make_unique<terraintool::deposit>(), "deposit-length", "deposit-percent"); },
     {"deposit-length", "deposit-width", "deposit-depth", "start-x", "start-y", "end-x", "end-y", "deposit-percent"},
     false},
    {"fractal-deposit",
     [] { return small_ridge(std::make_unique<terraintool::fractal_deposit>(), "deposit-length", "deposit-percent"); },
     {"deposit-length", "deposit-width", "deposit-depth", "start-x", "start-y", "end-x", "end-y", "maximum-change",
      "rate-of-change", "deposit-percent"},
     false},
    {"rain-erode", [] { return std::make_unique<terraintool::rain_erode>(); }, {"slough", "slough-width"}, true},
    {"fractal-builder",
     [] { return std::make_unique<terraintool::fractalizer>(); },
     {"start-x", "start-y", "end-x", "end-y", "maximum-change", "rate-of-change"},
     false},
};

// tool_test is already a fixture, so the parameter comes in through the interface class rather
// than TestWithParam, which would add a second test base.
class BadInput : public tool_test, public ::testing::WithParamInterface<small_tool>
{
  protected:
    std::unique_ptr<terraintool::tool_base> make()
    {
        auto t = GetParam().make();
        // A single iteration keeps the sweep short; setting it on tools without the property would
        // be pointless.
        if (GetParam().has_iterations)
            t->set_int_property("num-iterations", 1);
        return t;
    }

    // The run either refuses with one line naming the tool, leaving the
    // terrain and the status window alone, or runs to its end.
    void run_checked(terraintool::tool_base &t, const std::string &what)
    {
        // Roughened anew for every run, so that an unwanted change from one run cannot blur the
        // comparison in the next.
        roughen(hf, 60);
        const terrainutil::heightfield before = hf;
        sink.posts.clear();
        // Printed text piles up over the whole test, so only what follows this mark belongs to the
        // run.
        const std::size_t from = printed().size();
        t.apply();
        const std::string said = printed().substr(from);
        // Silence means the tool accepted the value and ran to its end; returning at all is then
        // what is being tested.
        if (said.empty())
            return;
        // A search limited to position 0 finds the text only at the very start, so 0 means the
        // line opens with the tool's name.
        EXPECT_EQ(said.rfind(std::string(GetParam().script_name) + ": ", 0), 0u) << what << ": " << said;
        // The first newline must also be the last character, so exactly one line was printed.
        EXPECT_EQ(said.find('\n'), said.size() - 1) << what << ": " << said;
        EXPECT_TRUE(same_heights(hf, before)) << what;
        // A run taken back for leaving heights that are not finite had begun: its posts stand.
        if (said.find(" left heights that are not finite; the terrain is as it was\n") == std::string::npos) {
            EXPECT_TRUE(sink.posts.empty()) << what;
        }
    }
};

TEST_P(BadInput, NoFloatValueHangsCrashesOrHalfRuns)
{
    const float values[] = {std::numeric_limits<float>::quiet_NaN(),
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(),
                            3e38f,
                            -3e38f,
                            0.0f,
                            -1.0f};
    // Fixes the seed taken from the clock, so that a failing run can be repeated.
    platform::fix_clock_seed(1);
    for (const std::string &property : GetParam().float_properties)
        for (float value : values) {
            auto t = make();
            // Setting a bad value succeeds; it is apply that has to judge it.
            ASSERT_EQ(t->set_float_property(property, value), 0) << property;
            run_checked(*t, property + " = " + std::to_string(value));
        }
}

// A suite of its own, because an iteration count only makes sense for some of the tools. Tests
// written for BadInput do not run again under this name.
class BadIterationCount : public BadInput
{
};

TEST_P(BadIterationCount, NoCountHangsOrCrashes)
{
    for (std::int32_t n : {INT_MIN, -1, 0}) {
        auto t = make();
        t->set_int_property("num-iterations", n);
        run_checked(*t, "num-iterations = " + std::to_string(n));
        // run_checked empties the posts before applying, so these all come from this run. With no
        // iterations to report, only the percent posted at the start may appear.
        const auto percents = std::count_if(sink.posts.begin(), sink.posts.end(),
                                            [](const posted &p) { return p.what == platform::status_percent_what; });
        EXPECT_EQ(percents, 1) << "only the opening percent";
    }
}

// Test names may hold only letters, digits and underscores, so cf-builder becomes cf_builder.
std::string tool_name(const ::testing::TestParamInfo<small_tool> &info)
{
    std::string name = info.param.script_name;
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
}

std::vector<small_tool> counting_tools()
{
    std::vector<small_tool> tools;
    std::copy_if(std::begin(small_tools), std::end(small_tools), std::back_inserter(tools),
                 [](const small_tool &t) { return t.has_iterations; });
    return tools;
}

INSTANTIATE_TEST_SUITE_P(Tools, BadInput, ::testing::ValuesIn(small_tools), tool_name);
// Of the seven tools, cf-builder, cf-peak-builder and rain-erode count iterations.
INSTANTIATE_TEST_SUITE_P(Tools, BadIterationCount, ::testing::ValuesIn(counting_tools()), tool_name);

// The path a user takes: select the tool by name, set a property, apply.
class ToolThroughEngine : public tool_test
{
  protected:
    // Adds the newline that ends a command and returns the engine's status, 0 for success.
    int run(const std::string &line) { return terrainscript::scriptengine()->execute(line + "\n"); }
};

TEST_F(ToolThroughEngine, SetAndApplyReachTheToolAndTheHeightfield)
{
    terraintool::erode tool;
    // The manager gets the address of a local object, so the entry has to be gone before this test
    // returns.
    terrainscript::objectmgr()->objects["ridge-erode"] = &tool;
    roughen(hf, 61);
    const terrainutil::heightfield before = hf;
    EXPECT_EQ(run("use \"ridge-erode\""), 0);
    EXPECT_EQ(run("set \"erosion-percent\" = 0.0"), 0);
    // The script value must reach the tool's own field, while the depth, never set here, keeps its
    // default.
    EXPECT_EQ(tool.erosion_percent, 0.0f);
    EXPECT_EQ(tool.erosion_depth, 3.0f);
    // A refusal is printed, not returned: the command itself still succeeds.
    EXPECT_EQ(run("apply"), 0);
    EXPECT_NE(printed().find("ridge-erode: erosion-percent must be greater than 0\n"), std::string::npos);
    EXPECT_TRUE(same_heights(hf, before));

    EXPECT_EQ(run("set \"erosion-percent\" = 0.5"), 0);
    EXPECT_EQ(run("apply"), 0);
    EXPECT_FALSE(same_heights(hf, before));
    // Counts the posts of both applies.
    EXPECT_EQ(sink.posts.size(), 5u);
    // Let go of the selected tool first, then drop its entry while the tool still exists.
    EXPECT_EQ(run("release"), 0);
    terrainscript::objectmgr()->objects.erase("ridge-erode");
}

} // namespace
