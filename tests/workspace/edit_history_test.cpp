/*
 * Checks an undo history that watches the terrain runs of a working set and also records changes
 * made by the editor. The fixture registers the history as the observer of the run control, so
 * script lines such as apply turn into steps without further calls, and two callbacks collect the
 * names and running states it reports. Tests then undo, redo, cancel or shrink the memory budget,
 * and compare terrain bits, step names, console text and the session lines still in effect.
 */
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/status_sink.h"
#include "support/view_session.h"
#include "workspace/edit_history.h"
#include "workspace/terrain_actions.h"

namespace
{

// Sizes first, as memcmp reads a's sample count from both buffers; then the exact bits, since undo
// has to restore the terrain without rounding.
bool same_bits(const terrainutil::heightfield &a, const terrainutil::heightfield &b)
{
    return a.width() == b.width() && a.height() == b.height() &&
           std::memcmp(a.data(), b.data(), sizeof(float) * a.width() * a.height()) == 0;
}

// Cancels the run in progress at its n-th percent message: a cancel in the
// middle of a run, on the run's own thread.
class cancelling_sink : public platform::status_sink
{
  public:
    // Registers itself as the place status messages go, and the destructor takes it out again, so
    // it works for just the scope it lives in and the pointer does not outlive it.
    cancelling_sink(terraintool::run_control &control, int at) : control_(control), at_(at) { initStatusWindow(this); }
    ~cancelling_sink() override { initStatusWindow(nullptr); }
    void post(const platform::message &m) override
    {
        // Other messages leave the count alone, as && stops before ++seen_. The test for equality
        // holds once, so the cancel is asked for a single time.
        if (m.what == platform::status_percent_what && ++seen_ == at_)
            control_.cancel_current();
    }

  private:
    terraintool::run_control &control_;
    int at_;
    int seen_ = 0;
};

// The working set's runs recorded by an edit history, with what it tells.
class edit_history_test : public view_session
{
  protected:
    edit_history_test() { set.control.set_observer(&history); }
    // The history is a member and dies after this body, while the inherited control lives on, so
    // the pointer to it is taken back first.
    ~edit_history_test() override { set.control.set_observer(nullptr); }

    void rain(int sweeps)
    {
        run("use \"rain-erode\"");
        run("set \"num-iterations\" = " + std::to_string(sweeps));
        run("apply");
    }

    // Both lists come before the history because its callbacks append to them: members are built
    // in this order and destroyed in reverse.
    std::vector<v_gui::edit_history::names> published;
    std::vector<bool> running;
    v_gui::edit_history history{[this](const v_gui::edit_history::names &n) { published.push_back(n); },
                                [this](bool r) { running.push_back(r); }};
};

TEST_F(edit_history_test, EveryRunIsAStepNamedByItsTool)
{
    run("use \"cf-builder\"");
    run("set \"num-iterations\" = 10");
    run("apply");
    const terrainutil::heightfield before = *set.hf;
    rain(2);
    const terrainutil::heightfield after = *set.hf;
    ASSERT_FALSE(same_bits(before, after));
    EXPECT_EQ(history.current_names().undo, "rain-erode");
    EXPECT_EQ(running, (std::vector<bool>{true, false, true, false}));

    ASSERT_TRUE(history.undo(*set.hf));
    EXPECT_TRUE(same_bits(*set.hf, before));
    EXPECT_EQ(history.current_names().undo, "cf-builder");
    EXPECT_EQ(history.current_names().redo, "rain-erode");
    ASSERT_TRUE(history.redo(*set.hf));
    EXPECT_TRUE(same_bits(*set.hf, after));
    ASSERT_FALSE(published.empty());
    EXPECT_EQ(published.back().undo, "rain-erode");
    EXPECT_EQ(published.back().redo, "");
}

TEST_F(edit_history_test, ACancelledRunIsPutBackAndSaysSoInOneLine)
{
    run("use \"cf-builder\"");
    run("set \"num-iterations\" = 10");
    run("apply");
    const terrainutil::heightfield before = *set.hf;
    // Empties the output so far, so that what is read after the run belongs to it alone.
    take_out();
    {
        // The opening percent, then sweeps 0, 1 and 2: cancelled in the third sweep.
        cancelling_sink cancel(set.control, 4);
        rain(50);
    }
    EXPECT_TRUE(same_bits(*set.hf, before));
    EXPECT_TRUE(set.hf->dirty) << "the view shows the terrain put back";
    const std::string out = take_out();
    EXPECT_TRUE(out.ends_with("Selected \"rain-erode\"\nrain-erode cancelled; the terrain is as it was\n")) << out;
    EXPECT_EQ(history.current_names().undo, "cf-builder") << "no step for the cancelled run";
    EXPECT_EQ(history.current_names().redo, "");
}

TEST_F(edit_history_test, ChangesOfTheEditorAreStepsUnlessTheyChangeNothing)
{
    EXPECT_TRUE(history.record("smooth", *set.hf, [&] {
        set.hf->smooth(0, 0, 1024, 1024);
        return true;
    }));
    EXPECT_EQ(history.current_names().undo, "") << "smoothing the flat terrain changes no sample";
    // A function that returns false leaves no step either, in contrast to the import below, which
    // succeeds and replaces 1024 x 1024 samples by 8 x 8.
    EXPECT_FALSE(history.record("open missing.hf", *set.hf, [] { return false; }));
    EXPECT_EQ(history.current_names().undo, "");
    EXPECT_TRUE(history.record("import hill.png", *set.hf, [&] {
        set.hf->assign(8, 8, std::vector<float>(64, 3.0f));
        return true;
    }));
    EXPECT_EQ(history.current_names().undo, "import hill.png");
    ASSERT_TRUE(history.undo(*set.hf));
    EXPECT_EQ(set.hf->width(), 1024u) << "the size comes back too";
    EXPECT_EQ(set.hf->heightat(5, 5), 100.0f);
}

TEST_F(edit_history_test, DroppedStepsAreCountedInTheConsole)
{
    run("use \"cf-builder\"");
    run("set \"num-iterations\" = 4");
    run("apply");
    rain(1);
    rain(1);
    take_out();
    // Three runs made three steps, and a budget of 0 leaves room for none, so one line counts them
    // together.
    history.set_budget(0);
    EXPECT_EQ(take_out(), "undo history: the 3 oldest steps were dropped to stay within 0 MiB\n");
    EXPECT_EQ(history.current_names().undo, "");

    history.set_budget(std::size_t(512) << 20);
    rain(1);
    EXPECT_EQ(history.current_names().undo, "rain-erode");
    take_out();
    // The one step left needs more than 1000 bytes, which also shows the wording for a single step
    // and for a budget that is given in bytes.
    history.set_budget(1000);
    EXPECT_EQ(take_out(), "undo history: the oldest step was dropped to stay within 1000 bytes\n");
}

// The session lines follow the steps in effect: a cancelled run, an undone
// step and a change of nothing leave none, and a step dropped for memory keeps its lines.
TEST_F(edit_history_test, SessionLinesAreTheStepsInEffectWhateverTheUndoMemory)
{
    run("use \"cf-builder\"");
    run("set \"num-iterations\" = 4");
    run("apply");
    {
        cancelling_sink cancel(set.control, 4);
        rain(50);
    }
    rain(1);
    ASSERT_TRUE(history.undo(*set.hf));
    EXPECT_TRUE(history.record(
        "smooth", *set.hf, [] { return true; }, "smooth\n"))
        << "changes nothing";
    // Drops the step of the first run from memory; the run after it cannot be kept for undo
    // either, yet both must still give their session lines.
    history.set_budget(0);
    rain(2);
    const std::vector<std::string> lines = history.lines_in_effect();
    // Two entries for five attempts: the cancelled 50 sweeps, the undone single sweep and the
    // empty smooth are gone.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[0].starts_with("# cf-builder\nseed ")) << lines[0];
    EXPECT_NE(lines[0].find("\"num-iterations\" = 4\n"), std::string::npos) << lines[0];
    EXPECT_TRUE(lines[1].starts_with("# rain-erode\n")) << lines[1];
    EXPECT_NE(lines[1].find("\"num-iterations\" = 2\n"), std::string::npos) << lines[1];
    EXPECT_TRUE(lines[1].ends_with("end-properties\napply\nrelease\n")) << lines[1];
}

TEST_F(edit_history_test, ANewTerrainInEffectStartsTheSessionAfresh)
{
    v_gui::terrain_actions actions(set, &history);
    run("use \"cf-builder\"");
    run("set \"num-iterations\" = 4");
    run("apply");
    ASSERT_TRUE(actions.new_terrain().done);
    run("apply");
    ASSERT_EQ(history.lines_in_effect().size(), 2u);
    EXPECT_TRUE(history.lines_in_effect()[0].ends_with("\nnew-terrain 1024x1024\n")) << "the flat start, at its size";
    EXPECT_TRUE(history.lines_in_effect()[1].starts_with("# cf-builder\n"));
    ASSERT_TRUE(history.undo(*set.hf));
    ASSERT_EQ(history.lines_in_effect().size(), 1u) << "the flat start alone";
    EXPECT_TRUE(history.lines_in_effect()[0].ends_with("\nnew-terrain 1024x1024\n"));
    // Taking back the new terrain brings the earlier run's entry back in its place, so the count
    // stays at 1 though the entry is another one.
    ASSERT_TRUE(history.undo(*set.hf));
    EXPECT_EQ(history.lines_in_effect().size(), 1u) << "the first run is in effect again";
}

// A terrain larger than the whole budget is not copied for a step: the run
// goes ahead, says in one line that it cannot be undone, and the steps
// before it, which it may have overwritten, go too.
TEST_F(edit_history_test, AStepLargerThanTheBudgetIsRefusedWithALine)
{
    rain(1);
    ASSERT_EQ(history.current_names().undo, "rain-erode");
    // A step keeps 1024 x 1024 samples of 4 bytes, which is 4 MiB, so 3 MiB is too small for it
    // and the 8 MiB set later is enough.
    history.set_budget(std::size_t(3) << 20);
    run("use \"rain-erode\"");
    run("set \"num-iterations\" = 1");
    take_out();
    const terrainutil::heightfield before = *set.hf;
    run("apply");
    EXPECT_EQ(take_out(), "undo history: rain-erode would keep 4 MiB, more than the 3 MiB budget; it cannot be "
                          "undone, nor anything before it\n");
    EXPECT_FALSE(same_bits(*set.hf, before)) << "the run itself went ahead";
    EXPECT_EQ(history.current_names().undo, "");
    EXPECT_FALSE(history.undo(*set.hf));

    history.set_budget(std::size_t(8) << 20);
    rain(1);
    EXPECT_EQ(history.current_names().undo, "rain-erode") << "a terrain within the budget is kept again";
}

TEST(edit_history_names, EveryToolOfTheWorkingSetReportsUnderItsRegistryName)
{
    v_gui::headless_view view;
    v_gui::working_set set(view);
    struct names_seen : terraintool::run_observer {
        void run_starting(const char *name, terrainutil::heightfield &) override { started.push_back(name); }
        void run_finished(const char *, terrainutil::heightfield &, bool cancelled) override
        {
            // Turns false at the first run that finishes uncancelled and stays so. It begins as
            // true, so the list of started names is what proves that runs took place.
            all_cancelled = all_cancelled && cancelled;
        }
        std::vector<std::string> started;
        bool all_cancelled = true;
    } seen;
    set.control.set_observer(&seen);
    // Every run stops at its first look, so even the slow defaults take no time.
    set.control.cancel_all();
    for (const auto &tool : set.tools)
        tool->apply();
    // seen is local and goes before set does, so the control must let go of it here.
    set.control.set_observer(nullptr);
    EXPECT_EQ(seen.started, (std::vector<std::string>{"cf-builder", "cf-peak-builder", "ridge-erode", "ridge-deposit",
                                                      "rain-erode", "fractal-builder", "fractal-deposit",
                                                      "hydraulic-erode", "thermal-erode", "droplet-erode"}));
    EXPECT_TRUE(seen.all_cancelled);
}

} // namespace

namespace
{

// Whether the terrain differs from the one saved follows every step, undo
// and redo, and is lost for good once the saved terrain cannot be reached.
TEST_F(edit_history_test, ModifiedSaysWhetherTheTerrainDiffersFromTheSavedOne)
{
    terrainutil::heightfield &hf = *set.hf;
    auto change = [&](float height) {
        history.record("raise", hf, [&] {
            hf.sample(3, 3) = height;
            return true;
        });
    };
    auto modified = [&] { return history.current_names().modified; };
    struct step {
        const char *name;
        std::function<void()> make;
        bool modified;
    };
    // The rows build on one another. After the save at height 1, undo leaves it and redo returns
    // to it; an undo followed by the change to 2 drops the redo step, so no undo or redo leads
    // back to the saved terrain and the row after stays modified.
    const step steps[] = {
        {"a new terrain", [&] { history.mark_saved(); }, false},
        {"a change", [&] { change(1); }, true},
        {"its undo", [&] { history.undo(hf); }, false},
        {"its redo", [&] { history.redo(hf); }, true},
        {"a save", [&] { history.mark_saved(); }, false},
        {"a change that changes nothing", [&] { change(1); }, false},
        {"an undo past the save", [&] { history.undo(hf); }, true},
        {"the redo back to it", [&] { history.redo(hf); }, false},
        {"an undo, then another change", [&] { history.undo(hf), change(2); }, true},
        {"an undo of that", [&] { history.undo(hf); }, true},
        {"a cancelled run",
         [&] {
             // Saved first, so a false result means that the cancelled run left the terrain and
             // the saved mark as they were.
             history.mark_saved();
             cancelling_sink cancel(set.control, 3);
             rain(50);
         },
         false},
    };
    for (const step &s : steps) {
        s.make();
        EXPECT_EQ(modified(), s.modified) << s.name;
        // Checked both by asking and in the last names sent out, which must not lag behind.
        EXPECT_EQ(published.back().modified, s.modified) << s.name;
    }
}

} // namespace
