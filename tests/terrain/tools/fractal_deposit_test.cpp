/*
 * Tests the fractal ridge deposit and, on its own, the recursive subdivision fractilize. Both draw
 * from the process-wide random() sequence without seeding it, so a test calls srandom with the
 * same seed before the tool and again before the reference. Comparing the next random() after each
 * run then shows that both took equally many draws, which equal heights alone would not prove. The
 * other tests cover the posts, the refusals and the working values a new tool uses before a
 * property is written.
 */
#include <cmath>
#include <cstdlib>
#include <limits>

#include "reference/tool_reference.h"
#include "support/tool_fixture.h"
#include "terrain/tools/fractal_deposit.h"
#include "terrain/tools/subdivision.h"

namespace
{

using terraintool::fractal_deposit;

class FractalDeposit : public tool_test
{
  protected:
    // Leaves deposit-width and deposit-depth alone, and forwards no value for the second member of
    // p, which the cases here give as 0.
    void set(const reference::ridge_params &p)
    {
        tool.set_float_property("deposit-length", p.length);
        tool.set_float_property("start-x", p.start_x);
        tool.set_float_property("start-y", p.start_y);
        tool.set_float_property("end-x", p.end_x);
        tool.set_float_property("end-y", p.end_y);
        tool.set_float_property("deposit-percent", p.percent);
        tool.set_float_property("maximum-change", p.maximum_change);
        tool.set_float_property("rate-of-change", p.rate_of_change);
    }

    fractal_deposit tool;
};

TEST_F(FractalDeposit, RunsWithItsWorkingValuesUntilAPropertyIsWritten)
{
    const std::pair<const char *, float> defaults[] = {
        {"deposit-length", 15.0f}, {"deposit-width", 20.0f},   {"deposit-depth", 1.5f}, {"maximum-change", 50.0f},
        {"rate-of-change", 0.9f},  {"deposit-percent", 0.02f}, {"start-x", 100.0f},     {"start-y", 100.0f},
        {"end-x", 200.0f},         {"end-y", 200.0f}};
    for (const auto &[name, value] : defaults) {
        float read = 0.0f;
        ASSERT_EQ(tool.get_float_property(name, &read), 0) << name;
        EXPECT_EQ(read, value) << name;
    }
    EXPECT_STREQ(tool.Name(), "terrain fractal ridge deposit tool");

    roughen(hf, 30);
    terrainutil::heightfield expected = hf;
    srandom(3);
    // No property has been written yet, so the run uses length 12 and rate 0.1 although the
    // properties read 15 and 0.9. The first write replaces these working values.
    tool.apply();
    srandom(3);
    reference::ridge_run(expected, reference::ridge_kind::fractal,
                         {12.0f, 0.0f, 100.0f, 100.0f, 200.0f, 200.0f, 0.02f, 50.0f, 0.1f});
    EXPECT_TRUE(same_heights(hf, expected)) << "length 12 and rate 0.1";

    // The created length of 2 takes effect through the deposit-percent write below. That write
    // also brings in the rate of 0.9, which nobody set, so the second reference run uses both.
    tool.create_float_property("deposit-length", 2.0f);
    ASSERT_EQ(tool.set_float_property("deposit-percent", 0.5f), 0);
    EXPECT_EQ(tool.deposit_width, 20.0f);
    EXPECT_EQ(tool.deposit_depth, 1.5f);
    srandom(4);
    tool.apply();
    srandom(4);
    reference::ridge_run(expected, reference::ridge_kind::fractal,
                         {2.0f, 0.0f, 100.0f, 100.0f, 200.0f, 200.0f, 0.5f, 50.0f, 0.9f});
    EXPECT_TRUE(same_heights(hf, expected)) << "every property copied in";
}

TEST_F(FractalDeposit, ContinuesTheSequenceAndMatchesThePlainRun)
{
    const reference::ridge_params cases[] = {
        {3.0f, 0.0f, 10.0f, 12.0f, 40.0f, 20.0f, 0.2f, 30.0f, 0.7f},
        {1.2f, 0.0f, 50.0f, 5.0f, -20.0f, -9.0f, 0.3f, -2.0f, 0.5f}, // negative change: huge unsigned bumps
        {2.5f, 0.0f, -30.0f, -40.0f, -10.0f, -12.0f, 0.5f, 80.0f, 1.5f},
    };
    for (const reference::ridge_params &p : cases) {
        roughen(hf, 31);
        terrainutil::heightfield expected = hf;
        set(p);
        srandom(17);
        tool.apply();
        // The next draw depends on how many the run consumed; it is compared with the one that
        // follows the reference run.
        const long next = random();
        srandom(17);
        reference::ridge_run(expected, reference::ridge_kind::fractal, p);
        EXPECT_TRUE(same_heights(hf, expected)) << "from " << p.start_x << "," << p.start_y;
        EXPECT_EQ(next, random());
    }
}

TEST_F(FractalDeposit, ChangeBelowOneOnlyAveragesMidpoints)
{
    roughen(hf, 32);
    // Copied before the first run, so that both runs start from the same heights.
    terrainutil::heightfield no_change = hf;
    set({3.0f, 0.0f, 10.0f, 10.0f, 30.0f, 20.0f, 0.25f, 0.9f, 1.0f});
    srandom(8);
    tool.apply();
    // Points the global terrain at the copy, so the same tool can run there with maximum-change 0
    // from the same seed. It is set back to hf below, as no_change is local to this test.
    _height_field_ = &no_change;
    tool.set_float_property("maximum-change", 0.0f);
    srandom(8);
    tool.apply();
    _height_field_ = &hf;
    EXPECT_TRUE(same_heights(hf, no_change));
}

TEST_F(FractalDeposit, PostsLikeTheRidgeDeposit)
{
    set({1.0f, 0.0f, 10.0f, 10.0f, 20.0f, 20.0f, 0.5f, 10.0f, 0.5f});
    tool.apply();
    // With a deposit-percent of 0.5 the walk stands at 0, 0.5 and 1, both ends included, and posts
    // at each of the three.
    const std::vector<posted> expected{percent(0.0f), title("Depositing ridge"), percent(0.0f), percent(0.5f),
                                       percent(1.0f)};
    EXPECT_EQ(sink.posts, expected);
}

TEST_F(FractalDeposit, RefusesWalksBeyondWhereTheSubdivisionShrinks)
{
    struct bad {
        reference::ridge_params params;
        const char *message;
    };
    // A percent of 0 would never move the walk on from its start. In the last row start-y is 2
    // inside the limit by itself, so it is the widening by the walks that takes it out.
    const bad cases[] = {
        {{2.0f, 0.0f, 10.0f, 10.0f, 20.0f, 20.0f, 0.0f, 50.0f, 0.9f}, "deposit-percent must be greater than 0"},
        {{2.0f, 0.0f, 10.0f, 10.0f, 3e6f, 20.0f, 0.5f, 50.0f, 0.9f},
         "start-x to end-x, widened by walks of this deposit-length, must lie within -2097152 to 2097152"},
        {{2.0f, 0.0f, 10.0f, -2097150.0f, 20.0f, 20.0f, 0.5f, 50.0f, 0.9f},
         "start-y to end-y, widened by walks of this deposit-length, must lie within -2097152 to 2097152"},
    };
    roughen(hf, 33);
    const terrainutil::heightfield before = hf;
    for (const bad &b : cases) {
        set(b.params);
        const std::size_t from = printed().size();
        tool.apply();
        EXPECT_EQ(printed().substr(from), std::string("fractal-deposit: ") + b.message + "\n");
    }
    EXPECT_TRUE(same_heights(hf, before));
    EXPECT_TRUE(sink.posts.empty());
}

// The subdivision on its own.
class Fractilize : public tool_test
{
};

TEST_F(Fractilize, AUnitSquareTakesOneDrawAndOneBump)
{
    roughen(hf, 34);
    terrainutil::heightfield expected = hf;
    srandom(21);
    terraintool::fractilize(hf, 10.5f, 10.5f, 11.5f, 11.5f, 50.0f, 0.9f);
    const long next = random();
    srandom(21);
    reference::fractilize(expected, 10.5f, 10.5f, 11.5f, 11.5f, 50.0f, 0.9f);
    EXPECT_TRUE(same_heights(hf, expected));
    // Discarding one draw after reseeding leaves the second number of the sequence. If next equals
    // it, the call took exactly one.
    srandom(21);
    random();
    EXPECT_EQ(next, random()) << "the size test fails at once: no quarter is drawn";
}

TEST_F(Fractilize, NegativeChangeBumpsByTheWholeDraw)
{
    terrainutil::heightfield expected = hf;
    srandom(22);
    // Reads the first draw in advance; reseeding below makes fractilize draw the same number.
    const long b = random();
    // The bump is centred at 12, halfway between 11.5 and 12.5. As an unsigned number, -1 is above
    // anything random() returns (at most 2147483647), so the draw is not cut down.
    reference::raise(expected, 12.0f, 12.0f, static_cast<float>(b), 1.0f);
    srandom(22);
    // A 1 x 1 square on a flat terrain: the midpoints average to 100 again.
    terraintool::fractilize(hf, 11.5f, 11.5f, 12.5f, 12.5f, -1.0f, 0.9f);
    EXPECT_TRUE(same_heights(hf, expected));
    EXPECT_GT(hf.heightat(12.5f, 12.0f), 1e6f);
}

TEST_F(Fractilize, RecursesByTheSizeTestInDrawOrder)
{
    struct square {
        float x1, y1, x2, y2, change, rate;
    };
    // The third square crosses the right edge at 64 and is wider than high. The last one is 150 on
    // a side and ends 2 short of the coordinate limit of 2097152, where floats are coarsest.
    const square squares[] = {
        {4.0f, 4.0f, 36.0f, 36.0f, 50.0f, 0.2f},
        {-20.0f, -20.0f, 12.0f, 12.0f, 50.0f, 0.9f}, // straddles the origin
        {60.0f, 2.0f, 100.0f, 30.0f, -7.0f, 1.0f},
        {2097000.0f, -2097150.0f, 2097150.0f, -2097000.0f, 20.0f, 0.5f}, // at the limit
    };
    for (const square &s : squares) {
        roughen(hf, 35);
        terrainutil::heightfield expected = hf;
        srandom(23);
        terraintool::fractilize(hf, s.x1, s.y1, s.x2, s.y2, s.change, s.rate);
        // Sub-squares share one sequence, so recursing in another order or to another depth gives
        // different heights or a different next draw.
        const long next = random();
        srandom(23);
        reference::fractilize(expected, s.x1, s.y1, s.x2, s.y2, s.change, s.rate);
        EXPECT_TRUE(same_heights(hf, expected)) << s.x1 << "," << s.y1;
        EXPECT_EQ(next, random());
    }
}

} // namespace
