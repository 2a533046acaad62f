/*
 * Checks a region, a union of float rectangles, for containment, its bounding frame, copying and
 * concurrent reading. Small cases fix the rules at the sides and for an empty region. Larger ones
 * compare contains with a plain scan or with an untouched region given the same rectangles, since
 * contains answers from an index it builds on first use or that prepare builds ahead.
 */
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <thread>
#include <vector>

#include "platform/region.h"
#include "reference/region.h"

namespace
{

using platform::point;
using platform::rect;

const float nan = std::numeric_limits<float>::quiet_NaN();
const float inf = std::numeric_limits<float>::infinity();

struct contains_case {
    point p;
    bool inside;
};

class RegionContains : public ::testing::TestWithParam<contains_case>
{
};

// The rectangle (1.5, 2, 4, 6.25): inclusive on all four sides, no rounding.
TEST_P(RegionContains, InclusiveFloatSides)
{
    platform::region rg;
    rg.include({1.5f, 2.0f, 4.0f, 6.25f});
    EXPECT_EQ(rg.contains(GetParam().p), GetParam().inside);
}

// The outside points next to a side are the nearest floats beyond it, such as 4.0000005f for 4.
// The point (1, 2) would be inside if the left side 1.5 were cut down to 1. A NaN coordinate is
// never inside.
INSTANTIATE_TEST_SUITE_P(Table, RegionContains,
                         ::testing::Values(contains_case{{1.5f, 2.0f}, true}, contains_case{{4.0f, 6.25f}, true},
                                           contains_case{{1.4999999f, 3.0f}, false},
                                           contains_case{{4.0000005f, 3.0f}, false},
                                           contains_case{{2.0f, 6.2500005f}, false},
                                           contains_case{{2.0f, 1.9999999f}, false}, contains_case{{1.0f, 2.0f}, false},
                                           contains_case{{nan, 3.0f}, false}, contains_case{{2.0f, nan}, false}));

TEST(Region, EmptyRegionContainsNothingAndItsFrameVisitsNothing)
{
    platform::region rg;
    EXPECT_TRUE(rg.empty());
    EXPECT_FALSE(rg.contains({0.0f, 0.0f}));
    // The frame is inverted, so a loop from left to right or from top to bottom does not run even
    // once.
    EXPECT_LT(rg.frame().right, rg.frame().left);
    EXPECT_LT(rg.frame().bottom, rg.frame().top);
}

TEST(Region, FrameIsTheFloatBoundingBox)
{
    platform::region rg;
    rg.include({2.5f, 3.0f, 4.0f, 5.0f});
    EXPECT_EQ(rg.frame(), (rect{2.5f, 3.0f, 4.0f, 5.0f}));
    rg.include({-1.25f, 4.0f, 3.0f, 9.5f});
    EXPECT_EQ(rg.frame(), (rect{-1.25f, 3.0f, 4.0f, 9.5f}));
    EXPECT_FALSE(rg.contains({3.5f, 9.0f})) << "the frame's corner lies in neither rectangle";
}

TEST(Region, CopiesAnswerAlike)
{
    platform::region rg;
    for (int i = 0; i < 40; ++i)
        rg.include({float(i), float(i), float(i) + 0.5f, float(i) + 0.5f});
    // This query builds the index before the copy is taken, so the copy must notice the rectangle
    // added to it afterwards.
    EXPECT_TRUE(rg.contains({10.25f, 10.5f}));
    platform::region copy = rg;
    copy.include({100.0f, 100.0f, 101.0f, 101.0f});
    EXPECT_TRUE(copy.contains({10.25f, 10.5f}));
    EXPECT_TRUE(copy.contains({100.5f, 100.5f}));
    EXPECT_FALSE(rg.contains({100.5f, 100.5f}));
    // rg has already answered from its old index; after the assignment it must answer for the new
    // rectangle too.
    rg = copy;
    EXPECT_TRUE(rg.contains({100.5f, 100.5f}));
    // Squares 10 and 11 cover x from 10 to 10.5 and from 11 to 11.5, so 10.75 falls in the gap.
    EXPECT_FALSE(rg.contains({10.75f, 10.5f}));
}

// Many rectangles, walks of growing squares and odd ones (empty, NaN,
// infinite, huge, degenerate): contains answers as a plain scan does, at
// points on, just inside and just outside every side.
TEST(Region, ManyRectanglesMatchPlainScan)
{
    std::mt19937 gen(4);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const rect odd[] = {{5.0f, 5.0f, 4.0f, 6.0f},    {nan, 0.0f, 3.0f, 3.0f},      {-inf, 2.0f, -50.0f, 2.5f},
                        {7.0f, 7.0f, 7.0f, 7.0f},    {0.0f, -1e30f, 1e-3f, 1e30f}, {3.0f, 3.0f, inf, 3.25f},
                        {-2e9f, -2e9f, -1e9f, -1e9f}};
    for (int n = 0; n < 60; ++n) {
        platform::region rg;
        reference::region plain;
        const int count = 1 + int(gen() % 300);
        float px = (unit(gen) - 0.5f) * 200.0f, py = (unit(gen) - 0.5f) * 200.0f;
        for (int k = 0; k < count; ++k) {
            rect r;
            if (gen() % 40 == 0) {
                // The 7 must match the number of entries in odd.
                r = odd[gen() % 7];
            } else {
                // The side grows from 1.0 to 12.9 over 120 steps and then starts again, so h runs
                // from 0.5 to 6.45.
                const float h = (1.0f + 0.1f * float(k % 120)) * 0.5f;
                r = {px - h, py - h, px + h, py + h};
                // The cast to int comes before the subtraction; in unsigned arithmetic 0 - 1 would
                // wrap to a huge step instead of -1.
                px += float(int(gen() % 3) - 1);
                py += float(int(gen() % 3) - 1);
            }
            rg.include(r);
            plain.include(r);
        }
        EXPECT_EQ(rg.frame(), plain.frame());
        // A failed ASSERT_EQ returns from the lambda only, so the loops below carry on with the
        // next point.
        auto check = [&](point p) {
            ASSERT_EQ(rg.contains(p), plain.contains(p)) << "walk " << n << " at " << p.x << "," << p.y;
        };
        for (const rect &r : plain.rects)
            for (float x : {r.left, r.right, std::nextafter(r.left, -inf), std::nextafter(r.right, inf)})
                for (float y : {r.top, r.bottom, std::nextafter(r.top, -inf), std::nextafter(r.bottom, inf),
                                (r.top + r.bottom) * 0.5f})
                    check({x, y});
        // The random points reach a tenth of the frame's size beyond each side. With an infinite
        // or NaN frame the points can be NaN, and both regions must still agree.
        const rect f = plain.frame();
        for (int k = 0; k < 2000; ++k)
            check({f.left + (f.right - f.left) * (unit(gen) * 1.2f - 0.1f),
                   f.top + (f.bottom - f.top) * (unit(gen) * 1.2f - 0.1f)});
        // The odd rectangle that reaches to infinity on the right spans y from 3 to 3.25, so this
        // point is inside whenever that one was drawn.
        check({inf, 3.1f});
        check({nan, nan});
    }
}

// Building the lookup of many rectangles is long work that can be given up
// part way; a region given up on answers as one that never was.
TEST(Region, PreparingCanBeStoppedAndAnswersStayTheSame)
{
    platform::region stopped_early, prepared, plain;
    for (int k = 0; k < 400; ++k) {
        const float c = float(k), h = 1.0f + float(k % 50);
        for (platform::region *rg : {&stopped_early, &prepared, &plain})
            rg->include({c - h, c * 0.5f - h, c + h, c * 0.5f + h});
    }
    int looks = 0;
    // The callback is asked again and again; true means stop, and prepare then returns false.
    EXPECT_FALSE(stopped_early.prepare([&] { return ++looks == 3; }));
    EXPECT_EQ(looks, 3) << "no look after it said stop";
    int all_looks = 0;
    EXPECT_TRUE(prepared.prepare([&] { return ++all_looks, false; }));
    EXPECT_GE(all_looks, 400) << "at least one look per rectangle";
    // The rectangles span -1 to 449 across and -25.5 to 249.5 down, so the grid also tests points
    // outside on each side.
    for (float x = -60.0f; x < 460.0f; x += 3.7f)
        for (float y = -60.0f; y < 260.0f; y += 2.9f) {
            ASSERT_EQ(stopped_early.contains({x, y}), plain.contains({x, y})) << x << "," << y;
            ASSERT_EQ(prepared.contains({x, y}), plain.contains({x, y})) << x << "," << y;
        }
}

} // namespace

namespace
{

// contains() builds its index on first use; readers sharing a region must not race on it.
TEST(ThreadedRegion, ReadersShareAFreshRegion)
{
    // No query may come before the threads start, or the index would already be built and the
    // first-use race would go untested.
    platform::region rg;
    for (int i = 0; i < 100; ++i)
        rg.include({float(i), 0.0f, float(i) + 0.5f, 10.0f});
    const platform::region &shared = rg;
    // Each reader writes only its own element, so the counts need no lock; they are read after the
    // joins.
    std::vector<int> found(4, 0);
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t)
        readers.emplace_back([&shared, &found, t] {
            for (int i = 0; i < 100; ++i)
                found[std::size_t(t)] += shared.contains({float(i) + 0.25f, 5.0f});
        });
    for (std::thread &r : readers)
        r.join();
    EXPECT_EQ(found, std::vector<int>(4, 100));
}

} // namespace
