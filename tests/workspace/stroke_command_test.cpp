/*
 * Runs stroke lines through the script and compares whole terrains byte for byte. The fixture
 * makes an edit history the observer of the working set's runs, so each applied line can be undone
 * and named, while a refused one must leave both heights and history alone.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/view_session.h"
#include "workspace/edit_history.h"

namespace
{

bool same_bits(const terrainutil::heightfield &a, const terrainutil::heightfield &b)
{
    // The sizes are compared first, because memcmp reads a's number of bytes from both.
    return a.width() == b.width() && a.height() == b.height() &&
           std::memcmp(a.data(), b.data(), sizeof(float) * a.width() * a.height()) == 0;
}

class stroke_command : public view_session
{
  protected:
    stroke_command() { set.control.set_observer(&history); }
    // The history is destroyed before the base class's working set, so the observer pointer must
    // be cleared here or it would dangle.
    ~stroke_command() override { set.control.set_observer(nullptr); }

    void lumpy_terrain()
    {
        run("use \"cf-builder\"");
        run("set \"num-iterations\" = 20");
        run("apply");
        run("release");
    }

    v_gui::edit_history history{{}, {}};
};

TEST_F(stroke_command, EachLineIsOneUndoStepThatGivesTheHeightsBackExactly)
{
    lumpy_terrain();
    const terrainutil::heightfield before = *set.hf;
    run("use \"brush\"");
    run("set \"mode\" = \"smooth\"");
    run("stroke 10,10 300.5,40.25 1020,1000");
    const terrainutil::heightfield after = *set.hf;
    ASSERT_FALSE(same_bits(before, after));
    EXPECT_EQ(history.current_names().undo, "stroke");

    ASSERT_TRUE(history.undo(*set.hf));
    EXPECT_TRUE(same_bits(*set.hf, before));
    EXPECT_EQ(history.current_names().undo, "cf-builder");
    ASSERT_TRUE(history.redo(*set.hf));
    EXPECT_TRUE(same_bits(*set.hf, after));
}

TEST_F(stroke_command, TheSameLineGivesTheSameBytesInEveryMode)
{
    lumpy_terrain();
    const terrainutil::heightfield start = *set.hf;
    run("use \"brush\"");
    for (const char *mode : {"raise", "lower", "smooth", "flatten", "erode"}) {
        SCOPED_TRACE(mode);
        run(std::string("set \"mode\" = \"") + mode + "\"");
        // The path leaves the 1024 x 1024 map on two sides, at x 1030 and y -20.75, so clipping
        // must repeat exactly as well.
        const std::string line = "stroke 1000.5,3 1030,-20.75 700,600";
        run(line);
        const terrainutil::heightfield first = *set.hf;
        EXPECT_FALSE(same_bits(first, start));
        *set.hf = start;
        run(line);
        EXPECT_TRUE(same_bits(*set.hf, first));
        *set.hf = start;
    }
}

TEST_F(stroke_command, ARefusedStrokeSaysWhyInOneLineAndChangesNothing)
{
    const terrainutil::heightfield before = *set.hf;
    // Empties the output first; the expected text below also holds the line that selecting the
    // brush prints.
    take_out();
    run("stroke 5,5 x");
    run("use \"brush\"");
    run("set \"spacing\" = 0.0");
    run("stroke 5,5");
    EXPECT_EQ(take_out(), "stroke: \"x\" is not a point X,Y\nSelected \"brush\"\n"
                          "stroke: brush spacing must be a finite number above 0\n");
    EXPECT_TRUE(same_bits(*set.hf, before));
    EXPECT_EQ(history.current_names().undo, "");
}

TEST_F(stroke_command, StrengthThatOverflowsIsTakenBack)
{
    run("use \"brush\"");
    run("set \"strength\" = 3.4e38");
    // A float ends near 3.403e38, so one change of 3.4e38 can still be finite. Close spacing makes
    // dabs overlap, and a second one on the same sample goes past the end.
    run("set \"spacing\" = 0.01");
    const terrainutil::heightfield before = *set.hf;
    take_out();
    run("stroke 5,5 6,5");
    EXPECT_EQ(take_out(), "stroke: brush strength left heights that are not finite; the terrain is as it was\n");
    EXPECT_TRUE(same_bits(*set.hf, before));
}

} // namespace
