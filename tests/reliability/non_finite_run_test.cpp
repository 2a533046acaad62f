/*
 * Applies tools with amounts that would put NaN or infinity into the heights and checks that the
 * terrain comes out unchanged with exactly one line printed. An amount that is itself not finite
 * is refused before the run begins; a finite one whose sums overflow lets the run begin and then
 * has it taken back, also with an edit history observing. Both groups share one fixture that types
 * the case's lines into the working set and returns what the apply printed. The last test covers a
 * terrain that held an infinity before the run, which is no ground for taking it back.
 */
#include <string>
#include <vector>

#include "working_set_fixture.h"
#include "workspace/edit_history.h"

namespace
{

struct non_finite_case {
    const char *tool;
    std::vector<std::string> lines; // inside a properties block
    std::string said;
};

// Each amount that every reached height takes in, given as NaN or an infinity.
const non_finite_case refused_amounts[] = {
    {"cf-builder",
     {"\"num-iterations\" = 2", "\"ridge-height\" = nan."},
     "cf-builder: ridge-height must be a finite number\n"},
    {"cf-builder",
     {"\"num-iterations\" = 2", "\"ridge-height\" = inf."},
     "cf-builder: ridge-height must be a finite number\n"},
    {"cf-peak-builder",
     {"\"num-iterations\" = 2", "\"peak-size\" = 10.0", "\"start-x\" = 20.0", "\"start-y\" = 20.0",
      "\"ridge-height\" = -inf."},
     "cf-peak-builder: ridge-height must be a finite number\n"},
    {"ridge-erode",
     {"\"erosion-length\" = 2.0", "\"erosion-percent\" = 0.5", "\"erosion-depth\" = nan."},
     "ridge-erode: erosion-depth must be a finite number\n"},
    {"ridge-deposit",
     {"\"deposit-length\" = 2.0", "\"deposit-percent\" = 0.5", "\"deposit-depth\" = inf."},
     "ridge-deposit: deposit-depth must be a finite number\n"},
    {"rain-erode", {"\"num-iterations\" = 1", "\"slough\" = nan."}, "rain-erode: slough must be a finite number\n"},
    {"rain-erode", {"\"num-iterations\" = 1", "\"slough\" = -inf."}, "rain-erode: slough must be a finite number\n"},
};

// Finite amounts whose sums run past the largest float.
const non_finite_case overflowing_amounts[] = {
    {"cf-builder",
     {"\"num-iterations\" = 20", "\"ridge-height\" = 3.4e38."},
     "cf-builder: ridge-height left heights that are not finite; the terrain is as it was\n"},
    {"ridge-deposit",
     {"\"deposit-length\" = 2.0", "\"deposit-percent\" = 0.5", "\"deposit-depth\" = 3.4e38."},
     "ridge-deposit: deposit-depth left heights that are not finite; the terrain is as it was\n"},
    {"rain-erode",
     {"\"num-iterations\" = 1", "\"slough\" = -3.4e38."},
     "rain-erode: slough left heights that are not finite; the terrain is as it was\n"},
};

class NonFiniteRun : public working_set_test, public ::testing::WithParamInterface<non_finite_case>
{
  protected:
    // Sets the case's properties and applies the tool; what the apply printed.
    std::string apply_case()
    {
        run("use \"" + std::string(GetParam().tool) + "\"");
        run("properties");
        // Output of these lines is dropped, so a property line that was rejected shows only
        // through a wrong result of the apply.
        for (const std::string &line : GetParam().lines)
            run(line);
        run("end-properties");
        return run("apply");
    }
};

// A class of its own, because gtest runs every test of a suite with all the values it is
// instantiated with, and the two tables expect different things.
class RefusedAmount : public NonFiniteRun
{
};

TEST_P(RefusedAmount, IsRefusedBeforeTheRunBegins)
{
    const terrainutil::heightfield before = *set.hf;
    // Cleared before the case is set up, so the check below also requires that selecting the tool
    // and setting its properties post nothing.
    sink.posts.clear();
    EXPECT_EQ(apply_case(), GetParam().said);
    EXPECT_TRUE(same_heights(*set.hf, before));
    EXPECT_TRUE(sink.posts.empty());
}

// No name generator here: tools such as cf-builder occur twice in the table, and test names must
// be unique, so gtest's default numbering is used.
INSTANTIATE_TEST_SUITE_P(Tools, RefusedAmount, ::testing::ValuesIn(refused_amounts));

class OverflowingAmount : public NonFiniteRun
{
};

TEST_P(OverflowingAmount, IsTakenBackWithOneLine)
{
    const terrainutil::heightfield before = *set.hf;
    EXPECT_EQ(apply_case(), GetParam().said);
    EXPECT_TRUE(same_heights(*set.hf, before));
}

TEST_P(OverflowingAmount, InTheEditorIsTakenBackAndLeavesNoUndoStep)
{
    std::vector<v_gui::edit_history::names> published;
    v_gui::edit_history history([&](const v_gui::edit_history::names &n) { published.push_back(n); }, nullptr);
    set.control.set_observer(&history);
    const terrainutil::heightfield before = *set.hf;
    EXPECT_EQ(apply_case(), GetParam().said);
    // The history is a local and dies before the fixture's working set, so the control must let go
    // of it first. The check above is an EXPECT, so this line is reached even when it fails.
    set.control.set_observer(nullptr);
    EXPECT_TRUE(same_heights(*set.hf, before));
    EXPECT_EQ(history.current_names().undo, "");
}

INSTANTIATE_TEST_SUITE_P(Tools, OverflowingAmount, ::testing::ValuesIn(overflowing_amounts));

TEST_F(working_set_test, HeightsThatWereNotFiniteBeforeAreNoReasonToTakeARunBack)
{
    set.hf->data()[5] = std::numeric_limits<float>::infinity();
    run("use \"rain-erode\"");
    run("set \"num-iterations\" = 1");
    // Success prints nothing; a refusal or a run taken back would print a line.
    EXPECT_EQ(run("apply"), "");
}

} // namespace
