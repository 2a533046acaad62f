/*
 * Puts the ridge erosion and ridge deposit tools through the same tests, since they differ only in
 * names, starting spacing and direction of change. A table row supplies the names, the reference
 * kind and a factory; the fixture writes a parameter set through the properties, apply runs the
 * tool, and the heights must equal those of the reference run. A run places seeds along the
 * segment from start to end at t = 0, spacing, 2 * spacing and so on, posting a percent for each.
 */
#include <cmath>
#include <functional>
#include <limits>
#include <memory>

#include "reference/tool_reference.h"
#include "support/tool_fixture.h"
#include "terrain/tools/ridge_deposit.h"
#include "terrain/tools/ridge_erode.h"

namespace
{

struct ridge_tool {
    const char *script_name;
    const char *title;
    const char *name;
    reference::ridge_kind kind;
    const char *length;
    const char *width;
    const char *depth;
    const char *percent;
    // The spacing a new tool runs with before any property is written; default_percent is what its
    // property reads. They differ for erosion, 0.02 against 0.01, and are equal for deposit, where
    // only the depth tells the two states apart.
    float working_percent;
    float default_percent;
    // Each test needs a new tool, because one property write ends the working state for good.
    std::function<std::unique_ptr<terraintool::tool_base>()> make;
};

const ridge_tool ridge_tools[] = {
    {"ridge-erode", "Eroding ridge", "terrain ridge erosion tool", reference::ridge_kind::erode, "erosion-length",
     "erosion-width", "erosion-depth", "erosion-percent", 0.02f, 0.01f,
     [] { return std::make_unique<terraintool::erode>(); }},
    {"ridge-deposit", "Depositing ridge", "terrain ridge deposit tool", reference::ridge_kind::deposit,
     "deposit-length", "deposit-width", "deposit-depth", "deposit-percent", 0.01f, 0.01f,
     [] { return std::make_unique<terraintool::deposit>(); }},
};

class RidgeTool : public tool_test, public ::testing::WithParamInterface<ridge_tool>
{
  protected:
    // Each write copies all properties into the tool, so between these calls it holds a mix of old
    // and new values; apply belongs after the last one. The width is not written and keeps its
    // default.
    void set(const reference::ridge_params &p)
    {
        const ridge_tool &t = GetParam();
        tool->set_float_property(t.length, p.length);
        tool->set_float_property(t.depth, p.depth);
        tool->set_float_property("start-x", p.start_x);
        tool->set_float_property("start-y", p.start_y);
        tool->set_float_property("end-x", p.end_x);
        tool->set_float_property("end-y", p.end_y);
        tool->set_float_property(t.percent, p.percent);
    }

    // The parameter is already set when the fixture is constructed, so an initializer may use it.
    std::unique_ptr<terraintool::tool_base> tool = GetParam().make();
};

TEST_P(RidgeTool, RunsWithItsWorkingValuesUntilAPropertyIsWritten)
{
    const ridge_tool &t = GetParam();
    EXPECT_STREQ(tool->Name(), t.name);
    const std::pair<const char *, float> defaults[] = {
        {t.length, 12.0f},   {t.width, 3.0f},   {t.depth, 3.0f},   {"start-x", 100.0f},
        {"start-y", 100.0f}, {"end-x", 200.0f}, {"end-y", 200.0f}, {t.percent, t.default_percent}};
    for (const auto &[name, value] : defaults) {
        float read = 0.0f;
        ASSERT_EQ(tool->get_float_property(name, &read), 0) << name;
        EXPECT_EQ(read, value) << name;
    }

    // Reading properties above changed nothing in the tool, so this first run still uses the
    // working values.
    roughen(hf, 20);
    terrainutil::heightfield expected = hf;
    tool->apply();
    reference::ridge_run(expected, t.kind, {12.0f, 1.0f, 100.0f, 100.0f, 200.0f, 200.0f, t.working_percent});
    EXPECT_TRUE(same_heights(hf, expected)) << "depth 1.0 and the working spacing";

    // Writing one property, even to its own value, copies in all the others.
    ASSERT_EQ(tool->set_float_property("start-x", 100.0f), 0);
    // Both heightfields continue from the first run, so the second comparison covers the two runs
    // together.
    tool->apply();
    reference::ridge_run(expected, t.kind, {12.0f, 3.0f, 100.0f, 100.0f, 200.0f, 200.0f, t.default_percent});
    EXPECT_TRUE(same_heights(hf, expected)) << "depth 3.0 and the default spacing";
}

TEST_P(RidgeTool, MatchesThePlainRun)
{
    const reference::ridge_params cases[] = {
        {3.0f, 2.5f, 10.0f, 12.0f, 40.0f, 20.0f, 0.125f},
        {2.0f, -1.5f, 50.0f, 5.0f, -20.0f, -9.0f, 0.3f},  // backwards, off the grid, negative depth
        {1.5f, 0.75f, 30.0f, 30.0f, 30.0f, 30.0f, 0.25f}, // start = end: one walk repeated per seed
        {0.35f, 4.0f, 70.5f, 3.25f, 71.0f, 90.0f, 0.45f},
    };
    for (const reference::ridge_params &p : cases) {
        roughen(hf, 21);
        terrainutil::heightfield expected = hf;
        set(p);
        tool->apply();
        reference::ridge_run(expected, GetParam().kind, p);
        EXPECT_TRUE(same_heights(hf, expected)) << "from " << p.start_x << "," << p.start_y;
    }
}

TEST_P(RidgeTool, SeedsAtEveryFloatSumOfTheSpacingUpToOne)
{
    for (float spacing : {0.25f, 0.1f}) {
        sink.posts.clear();
        set({0.0f, 1.0f, 10.0f, 10.0f, 20.0f, 20.0f, spacing});
        tool->apply();
        std::vector<posted> expected{percent(0.0f), title(GetParam().title)};
        // The sum is built by repeated addition because rounding decides the last seed. With 0.25
        // the values 0, 0.25, 0.5, 0.75 and 1 give five posts, seven with the opening two. With
        // 0.1 the tenth addition gives 1.0000001, so ten posts remain, twelve in all.
        float t = 0.0f;
        do {
            expected.push_back(percent(t));
            t = t + spacing;
        } while (t <= 1.0f);
        EXPECT_EQ(sink.posts, expected);
        // 0.25 reaches 1.0 exactly and seeds the end point; 0.1 overshoots it.
        EXPECT_EQ(expected.size(), spacing == 0.25f ? 7u : 12u);
    }
}

TEST_P(RidgeTool, WalksWithoutLengthOrDepthLeaveTheTerrain)
{
    roughen(hf, 22);
    const terrainutil::heightfield rough = hf;
    // A NaN length is not refused: like zero and negative ones it means a walk without steps.
    for (float length : {0.0f, -3.0f, std::numeric_limits<float>::quiet_NaN()}) {
        set({length, 5.0f, 10.0f, 10.0f, 20.0f, 20.0f, 0.5f});
        tool->apply();
    }
    EXPECT_TRUE(same_heights(hf, rough));

    terrainutil::heightfield flat(64, 64, 100.0f);
    _height_field_ = &flat;
    set({4.0f, 0.0f, 10.0f, 10.0f, 20.0f, 20.0f, 0.5f});
    tool->apply();
    EXPECT_TRUE(same_heights(flat, terrainutil::heightfield(64, 64, 100.0f)));
    // The global must not keep pointing at flat, which is destroyed at the end of this test. The
    // checks above do not return on failure, so this line is reached.
    _height_field_ = &hf;
}

TEST_P(RidgeTool, RefusesRunsThatCouldNotEndBeforeTouchingAnything)
{
    const ridge_tool &t = GetParam();
    const float inf = std::numeric_limits<float>::infinity();
    const std::string length = t.length, spacing = t.percent;
    struct bad {
        reference::ridge_params params;
        std::string message;
    };
    // Each row spoils one value. A spacing of 2.9e-8 is positive yet stalls: from 0.5 on,
    // neighbouring floats are about 6e-8 apart, so adding less than half of that rounds back to
    // the same t and 1.0 is never reached. 2097152.5 is the length limit plus a half, still exact
    // as a float. 16777200 is inside the coordinate limit by itself; the room needed for the walks
    // takes it outside.
    const bad cases[] = {
        {{2.0f, 1.0f, 10.0f, 10.0f, 20.0f, 20.0f, 0.0f}, spacing + " must be greater than 0"},
        {{2.0f, 1.0f, 10.0f, 10.0f, 20.0f, 20.0f, -0.5f}, spacing + " must be greater than 0"},
        {{2.0f, 1.0f, 10.0f, 10.0f, 20.0f, 20.0f, -inf}, spacing + " must be greater than 0"},
        {{2.0f, 1.0f, 10.0f, 10.0f, 20.0f, 20.0f, 1e-9f}, spacing + " is too small to reach the end of the segment"},
        {{2.0f, 1.0f, 10.0f, 10.0f, 20.0f, 20.0f, 2.9e-8f}, spacing + " is too small to reach the end of the segment"},
        {{2097152.5f, 1.0f, 10.0f, 10.0f, 20.0f, 20.0f, 0.5f}, length + " must be at most 2097152"},
        {{inf, 1.0f, 10.0f, 10.0f, 20.0f, 20.0f, 0.5f}, length + " must be at most 2097152"},
        {{2.0f, 1.0f, inf, 10.0f, 20.0f, 20.0f, 0.5f}, "start-x must be a finite number"},
        {{2.0f, 1.0f, 10.0f, 10.0f, 20.0f, std::nanf(""), 0.5f}, "end-y must be a finite number"},
        {{2.0f, 1.0f, 10.0f, 10.0f, 16777200.0f, 20.0f, 0.5f},
         "start-x to end-x, widened by walks of this " + length + ", must lie within -16777216 to 16777216"},
        {{2.0f, 1.0f, 10.0f, -16777200.0f, 20.0f, 20.0f, 0.5f},
         "start-y to end-y, widened by walks of this " + length + ", must lie within -16777216 to 16777216"},
    };
    roughen(hf, 23);
    const terrainutil::heightfield before = hf;
    for (const bad &b : cases) {
        set(b.params);
        // Remembers where this run's output starts, since earlier refusals stay in the printed
        // text.
        const std::size_t from = printed().size();
        tool->apply();
        EXPECT_EQ(printed().substr(from), std::string(t.script_name) + ": " + b.message + "\n");
    }
    // Checked once after the whole loop: a single refused run that changed a height or posted a
    // message would show here.
    EXPECT_TRUE(same_heights(hf, before));
    EXPECT_TRUE(sink.posts.empty());

    // Without a step the coordinates draw nothing, so any of them may run.
    set({0.0f, 1.0f, inf, 10.0f, 1e30f, 20.0f, 0.5f});
    tool->apply();
    // Spacing 0.5 seeds at 0, 0.5 and 1, which with the opening two makes five posts.
    EXPECT_EQ(sink.posts.size(), 5u);
    // A NaN spacing ends the run after its first walk; an infinite one too.
    for (float odd : {std::nanf(""), inf}) {
        sink.posts.clear();
        set({1.0f, 1.0f, 10.0f, 10.0f, 20.0f, 20.0f, odd});
        tool->apply();
        // After the first seed t becomes NaN or infinite, and t <= 1 is false for both, leaving
        // the opening two posts and percent 0.
        EXPECT_EQ(sink.posts.size(), 3u);
    }
}

// Test names may not contain a hyphen, so the six characters of "ridge-" are cut, leaving "erode"
// and "deposit".
INSTANTIATE_TEST_SUITE_P(Tools, RidgeTool, ::testing::ValuesIn(ridge_tools),
                         [](const auto &info) { return std::string(info.param.script_name).substr(6); });

} // namespace
