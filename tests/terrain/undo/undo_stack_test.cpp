/*
 * Runs the undo history of a height grid through begin, change and commit, then walks it with
 * undo, redo and abort. The test owns the grid and hands it to each of those calls, so history and
 * test work on one object. Copies taken between steps are the reference, compared by bit pattern
 * and not by value. The last tests lower the memory budget until steps are dropped, and read how
 * many went.
 */
#include <bit>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

#include "terrain/undo/undo_stack.h"

using terrainutil::heightfield;
using terrainutil::undo_stack;

namespace
{

// Uneven heights with a NaN payload and a negative zero, which only a bitwise copy keeps.
heightfield uneven(std::uint32_t width, std::uint32_t height, std::uint32_t seed)
{
    heightfield hf(width, height, 0.0f);
    std::uint32_t v = seed;
    // The unsigned product wraps modulo 2^32, so a seed gives the same heights on every run. The
    // shift leaves 24 bits, which a float holds exactly, and dividing by 16384 puts each height
    // from 0 to just under 1024 without rounding.
    for (std::size_t i = 0; i < std::size_t(width) * height; ++i) {
        v = v * 1664525u + 1013904223u;
        hf.data()[i] = float(v >> 8) / 16384.0f;
    }
    // Overwrites the first two samples, so the grid must hold at least two.
    hf.data()[0] = std::bit_cast<float>(0x7fc00abcu);
    hf.data()[1] = -0.0f;
    return hf;
}

::testing::AssertionResult same_heights(const heightfield &a, const heightfield &b)
{
    // Settled first, because the loop below uses one index for both grids.
    if (a.width() != b.width() || a.height() != b.height())
        return ::testing::AssertionFailure()
               << "size " << a.width() << " x " << a.height() << " vs " << b.width() << " x " << b.height();
    // Compared as integers: with == the NaN would not even match itself, and -0.0f would pass for
    // 0.0f.
    for (std::size_t i = 0; i < std::size_t(a.width()) * a.height(); ++i)
        if (std::bit_cast<std::uint32_t>(a.data()[i]) != std::bit_cast<std::uint32_t>(b.data()[i]))
            return ::testing::AssertionFailure() << "sample " << i << ": " << a.data()[i] << " vs " << b.data()[i];
    return ::testing::AssertionSuccess();
}

// A terrain and its history, with a way to record one change as a step.
class TerrainHistory : public ::testing::Test
{
  protected:
    // Returns what commit reports: true for a step that was recorded, false for one that left the
    // grid as it was or that ran inside another open step.
    template <class Change> bool step(const std::string &name, Change change)
    {
        // Begin has to see the grid before the change and commit after it.
        history.begin(name, hf);
        change(hf);
        return history.commit(hf);
    }

    // 64 * 32 = 2048 samples, so the last index is 2047.
    heightfield hf = uneven(64, 32, 1);
    undo_stack history;
};

// states[i] is the grid after i steps. Undoing step i must give states[i - 1] and redoing it
// states[i], so the first undo goes from states[3] to states[2].
TEST_F(TerrainHistory, UndoAndRedoRestoreEveryStateBitForBit)
{
    std::vector<heightfield> states{hf};
    ASSERT_TRUE(step("raise", [](heightfield &t) { t.raise(10, 10, 5, 4); }));
    states.push_back(hf);
    ASSERT_TRUE(step("smooth", [](heightfield &t) { t.smooth(0, 0, 64, 32); }));
    states.push_back(hf);
    ASSERT_TRUE(step("bits", [](heightfield &t) {
        // Writes raw patterns at both ends of the grid: a NaN payload one bit away from the one in
        // uneven, a zero without sign, and a flipped sign on the last sample.
        t.data()[0] = std::bit_cast<float>(0x7fc00abdu);
        t.data()[1] = 0.0f;
        t.data()[2047] = -t.data()[2047];
    }));
    states.push_back(hf);

    const char *names[] = {"raise", "smooth", "bits"};
    for (int i = 3; i > 0; --i) {
        EXPECT_EQ(history.undo_name(), names[i - 1]);
        // Cleared before each call, so a set flag afterwards can only come from the undo.
        hf.dirty = false;
        ASSERT_TRUE(history.undo(hf));
        EXPECT_TRUE(hf.dirty);
        EXPECT_TRUE(same_heights(hf, states[std::size_t(i - 1)])) << "undo to state " << i - 1;
    }
    // Past the oldest step undo returns false and the name is empty. Redo does the same past the
    // newest.
    EXPECT_FALSE(history.undo(hf));
    EXPECT_EQ(history.undo_name(), "");
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(history.redo_name(), names[i - 1]);
        hf.dirty = false;
        ASSERT_TRUE(history.redo(hf));
        EXPECT_TRUE(hf.dirty);
        EXPECT_TRUE(same_heights(hf, states[std::size_t(i)])) << "redo to state " << i;
    }
    EXPECT_FALSE(history.redo(hf));
    EXPECT_EQ(history.redo_name(), "");
}

TEST_F(TerrainHistory, NewStepClearsRedo)
{
    step("raise", [](heightfield &t) { t.raise(5, 5, 3, 2); });
    step("lower", [](heightfield &t) { t.lower(20, 20, 3, 2); });
    ASSERT_TRUE(history.undo(hf));
    ASSERT_EQ(history.redo_name(), "lower");
    // The grid with only the raise applied. Undoing the smooth must lead here and not to the
    // lowered grid, whose step is gone from the history.
    const heightfield before_smooth = hf;
    ASSERT_TRUE(step("smooth", [](heightfield &t) { t.smooth(0, 0, 10, 10); }));
    EXPECT_EQ(history.redo_count(), 0u);
    EXPECT_FALSE(history.redo(hf));
    EXPECT_EQ(history.undo_name(), "smooth");
    ASSERT_TRUE(history.undo(hf));
    EXPECT_TRUE(same_heights(hf, before_smooth));
    EXPECT_EQ(history.undo_name(), "raise");
}

TEST_F(TerrainHistory, StepThatChangesNothingIsDroppedAndKeepsRedo)
{
    step("raise", [](heightfield &t) { t.raise(5, 5, 3, 2); });
    ASSERT_TRUE(history.undo(hf));
    EXPECT_FALSE(step("nothing", [](heightfield &) {}));
    // Sample 7 is written twice but ends as it began. The state at commit decides, not the writes
    // made on the way.
    EXPECT_FALSE(step("there and back", [](heightfield &t) {
        const float h = t.data()[7];
        t.data()[7] = h + 1.0f;
        t.data()[7] = h;
    }));
    EXPECT_EQ(history.undo_count(), 0u);
    EXPECT_EQ(history.redo_name(), "raise");
    EXPECT_FALSE(history.step_open());
}

TEST_F(TerrainHistory, AbortRestoresTheTerrainAndRecordsNothing)
{
    step("raise", [](heightfield &t) { t.raise(5, 5, 3, 2); });
    const heightfield before = hf;
    // The raise recorded before must survive the abort as the next step to undo.
    history.begin("rain-erode", hf);
    hf.smooth(0, 0, 64, 32);
    hf.data()[1] = 0.0f;
    hf.dirty = false;
    ASSERT_TRUE(history.abort(hf));
    EXPECT_TRUE(hf.dirty);
    EXPECT_TRUE(same_heights(hf, before));
    EXPECT_FALSE(history.step_open());
    EXPECT_EQ(history.undo_name(), "raise");
    // With no step open there is nothing to abort, and the call returns false.
    EXPECT_FALSE(history.abort(hf));
}

TEST_F(TerrainHistory, AbortPutsBackTheSizeToo)
{
    const heightfield before = hf;
    history.begin("open big.hf", hf);
    // The grid grows from 64 by 32 to 128 by 128 inside the open step, so restoring samples alone
    // would not be enough.
    hf.assign(128, 128, std::vector<float>(128 * 128, 3.0f));
    ASSERT_TRUE(history.abort(hf));
    EXPECT_TRUE(same_heights(hf, before));
}

// An open that changes the size is undone and redone with the size.
TEST_F(TerrainHistory, SizeChangesAcrossAnOpen)
{
    // Set outside a step while the history is still empty, so 512 by 512 is the state that the
    // oldest undo must reach.
    hf = uneven(512, 512, 2);
    const heightfield small = hf;
    ASSERT_TRUE(step("open big.hf", [](heightfield &t) { t = uneven(1024, 1024, 3); }));
    const heightfield opened = hf;
    ASSERT_TRUE(step("smooth", [](heightfield &t) { t.smooth(0, 0, 1024, 1024); }));
    const heightfield smoothed = hf;

    ASSERT_TRUE(history.undo(hf));
    EXPECT_TRUE(same_heights(hf, opened));
    EXPECT_EQ(history.undo_name(), "open big.hf");
    ASSERT_TRUE(history.undo(hf));
    EXPECT_TRUE(same_heights(hf, small));
    ASSERT_TRUE(history.redo(hf));
    EXPECT_TRUE(same_heights(hf, opened));
    ASSERT_TRUE(history.redo(hf));
    EXPECT_TRUE(same_heights(hf, smoothed));
}

// The inner commit returns false although the grid changed, and the step stays open. Only the
// outer commit records, under the outer name, so one undo takes back both the raise and the lower.
TEST_F(TerrainHistory, NestedStepsFoldIntoTheOutermost)
{
    const heightfield before = hf;
    history.begin("script", hf);
    EXPECT_FALSE(step("raise", [](heightfield &t) { t.raise(5, 5, 3, 2); }));
    EXPECT_TRUE(history.step_open());
    hf.lower(30, 20, 3, 2);
    ASSERT_TRUE(history.commit(hf));
    EXPECT_EQ(history.undo_count(), 1u);
    EXPECT_EQ(history.undo_name(), "script");
    ASSERT_TRUE(history.undo(hf));
    EXPECT_TRUE(same_heights(hf, before));
}

// Undo returns false while a step is open. The empty commit closes that step without recording it,
// and the raise can then be undone.
TEST_F(TerrainHistory, UndoWaitsForTheOpenStep)
{
    step("raise", [](heightfield &t) { t.raise(5, 5, 3, 2); });
    history.begin("smooth", hf);
    EXPECT_FALSE(history.undo(hf));
    EXPECT_FALSE(history.commit(hf)); // nothing changed
    EXPECT_TRUE(history.undo(hf));
}

// A step recorded on one size cannot swap its samples into a terrain of another.
TEST_F(TerrainHistory, UndoRefusesATerrainOfAnotherSize)
{
    step("raise", [](heightfield &t) { t.raise(5, 5, 3, 2); });
    hf.assign(8, 8, std::vector<float>(64, 1.0f));
    const heightfield other = hf;
    // A refused undo leaves the grid alone and keeps the step, so its name is still offered.
    EXPECT_FALSE(history.undo(hf));
    EXPECT_TRUE(same_heights(hf, other));
    EXPECT_EQ(history.undo_name(), "raise");
}

// A brush stroke on a large terrain keeps a few samples, not the grid.
TEST_F(TerrainHistory, SmallChangeKeepsOnlyTheChangedSamples)
{
    hf = heightfield(1024, 1024, 100.0f);
    step("raise", [](heightfield &t) { t.raise(500, 500, 10, 3); });
    // The whole grid would take 1024 * 1024 * 4 bytes, 1024 times this limit.
    EXPECT_LT(history.memory_used(), 4096u);
}

class TerrainHistoryBudget : public TerrainHistory
{
  protected:
    // A step that changes every sample, so each costs the same.
    bool full_step(const std::string &name)
    {
        return step(name, [](heightfield &t) {
            for (std::size_t i = 0; i < std::size_t(t.width()) * t.height(); ++i)
                t.data()[i] += 1.0f;
        });
    }
};

TEST_F(TerrainHistoryBudget, DefaultsTo512MiB)
{
    EXPECT_EQ(history.budget(), std::size_t(512) * 1024 * 1024);
}

TEST_F(TerrainHistoryBudget, OldestStepsAreDroppedAndReported)
{
    ASSERT_TRUE(full_step("one"));
    const std::size_t per_step = history.memory_used();
    EXPECT_GE(per_step, 64u * 32u * sizeof(float));
    // Room for two and a half steps: the second fits, while the third makes three and pushes out
    // the oldest.
    history.set_budget(2 * per_step + per_step / 2);
    const heightfield after_one = hf;
    ASSERT_TRUE(full_step("two"));
    EXPECT_EQ(history.take_dropped(), 0u);
    ASSERT_TRUE(full_step("three"));
    EXPECT_EQ(history.take_dropped(), 1u);
    // Reading the count resets it, so the same loss is reported once.
    EXPECT_EQ(history.take_dropped(), 0u);
    EXPECT_EQ(history.undo_count(), 2u);
    EXPECT_LE(history.memory_used(), history.budget());

    ASSERT_TRUE(history.undo(hf));
    ASSERT_TRUE(history.undo(hf));
    // The first step has been dropped, so its result is the oldest state left to return to.
    EXPECT_TRUE(same_heights(hf, after_one));
    EXPECT_FALSE(history.undo(hf));
}

TEST_F(TerrainHistoryBudget, LoweringTheBudgetDropsTheOldest)
{
    full_step("one");
    full_step("two");
    full_step("three");
    // One byte below the cost of three steps, so dropping a single one is enough, and the newest
    // stays.
    history.set_budget(history.memory_used() - 1);
    EXPECT_EQ(history.take_dropped(), 1u);
    EXPECT_EQ(history.undo_count(), 2u);
    EXPECT_EQ(history.undo_name(), "three");
}

TEST_F(TerrainHistoryBudget, StepLargerThanTheBudgetIsNotKept)
{
    full_step("one");
    // One byte below the cost of one step. The step already held goes, and the next of the same
    // cost is dropped as well and counted.
    history.set_budget(history.memory_used() - 1);
    EXPECT_EQ(history.take_dropped(), 1u);
    full_step("two");
    EXPECT_EQ(history.take_dropped(), 1u);
    EXPECT_EQ(history.undo_count(), 0u);
    EXPECT_EQ(history.undo_name(), "");
}

} // namespace
