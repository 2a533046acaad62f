/*
 * Wraps a terrain change in a step of the undo stack and keeps the script lines that repeat it. A
 * change passes through begin, which holds its lines in pending_lines_, then commit, which moves
 * them to lines_; a cancelled run goes to abort instead, and its lines never get there. Undo and
 * redo shift lines_cursor_ and steps_from_saved_ along with the stack, and lines_in_effect reads
 * the lines up to that cursor.
 */
#include "workspace/edit_history.h"

#include <utility>

#include <algorithm>
#include <iterator>
#include <utility>

#include "platform/status_sink.h"
#include "script/engine.h"
#include "workspace/session_lines.h"

namespace v_gui
{

namespace
{

constexpr std::size_t mebibyte = std::size_t(1) << 20;

// Only whole mebibytes are shortened: 67108864 gives "64 MiB", while 1572864 stays "1572864
// bytes".
std::string amount_of(std::size_t bytes)
{
    return bytes % mebibyte == 0 ? std::to_string(bytes / mebibyte) + " MiB" : std::to_string(bytes) + " bytes";
}

} // namespace

edit_history::edit_history(std::function<void(const names &)> names_changed,
                           std::function<void(bool running)> running_changed, bool quiet)
    : names_changed_(std::move(names_changed)), running_changed_(std::move(running_changed)), quiet_(quiet)
{
}

void edit_history::say(const std::string &text) const
{
    // The text goes in as an argument, so a percent sign in a step's name prints as it stands.
    if (!quiet_)
        terrainscript::scriptengine()->printf("%s", text.c_str());
}

void edit_history::begin(const std::string &name, step_lines lines, terrainutil::heightfield &hf)
{
    // A step begun inside an open one belongs to it: the outer step's lines stay pending.
    if (!undo_.step_open())
        pending_lines_ = std::move(lines);
    // Keeping a terrain larger than the whole budget would break it before
    // the step could be dropped for it.
    const std::size_t terrain_bytes = sizeof(float) * std::size_t(hf.width()) * hf.height();
    // With four-byte floats a 4096 x 4096 terrain takes 64 MiB; a budget of exactly that still
    // passes.
    if (!undo_.step_open() && terrain_bytes > undo_.budget()) {
        undo_.begin_unkept();
        unkept_step_ = true;
        steps_from_saved_.reset();
        // The message below covers the steps lost here; taking their count now keeps
        // report_dropped from announcing them again at commit.
        undo_.take_dropped();
        say("undo history: " + name + " would keep " + amount_of(terrain_bytes) + ", more than the " +
            amount_of(undo_.budget()) + " budget; it cannot be undone, nor anything before it\n");
        return;
    }
    if (!undo_.begin(name, hf)) {
        // The change cannot be undone: nothing leads back to the saved terrain.
        steps_from_saved_.reset();
        undo_.take_dropped();
        say("undo history: not enough memory to keep the terrain; " + name +
            " cannot be undone, nor anything before it\n");
    }
}

void edit_history::run_starting(const char *name, terrainutil::heightfield &hf)
{
    // Lines set through next_run_replays_as serve one run: the exchange empties them, so the run
    // after falls back on run_lines.
    step_lines lines{next_run_lines_.empty() ? run_lines(name) : std::exchange(next_run_lines_, {}), std::nullopt};
    if (mask_lines_)
        lines.mask = mask_lines_();
    begin(name, std::move(lines), hf);
    if (running_changed_)
        running_changed_(true);
}

void edit_history::run_finished(const char *name, terrainutil::heightfield &hf, bool cancelled)
{
    if (cancelled) {
        if (undo_.abort(hf))
            say(std::string(name) + " cancelled; the terrain is as it was\n");
        else
            say(std::string(name) + " cancelled; the terrain could not be put back\n");
        platform::post_status_title(std::string(name) + " cancelled");
    } else {
        commit(hf);
    }
    publish();
    if (running_changed_)
        running_changed_(false);
}

bool edit_history::keeps_terrain() const
{
    return undo_.keeps_terrain();
}

const float *edit_history::kept_heights() const
{
    return undo_.kept_heights();
}

bool edit_history::put_back(terrainutil::heightfield &hf)
{
    return undo_.abort(hf);
}

bool edit_history::record(const std::string &name, terrainutil::heightfield &hf, const std::function<bool()> &change,
                          const std::string &lines)
{
    begin(name, {lines, std::nullopt}, hf);
    const bool done = change();
    // Reached even when the change reports failure, since it may have altered samples first; the
    // undo stack, not `done`, decides whether a step results.
    commit(hf);
    publish();
    return done;
}

// A new step cuts off the redo steps, with their lines and a saved terrain there.
void edit_history::commit(terrainutil::heightfield &hf)
{
    // A step not kept for the budget still changed the terrain: its lines are in effect.
    const bool recorded = undo_.commit(hf);
    if (recorded || (std::exchange(unkept_step_, false) && !undo_.step_open())) {
        // A negative count means the saved terrain lay among the redo steps cut off here: saved,
        // undone twice (-2), then edited, it is out of reach.
        if (steps_from_saved_ && *steps_from_saved_ >= 0)
            ++*steps_from_saved_;
        else
            steps_from_saved_.reset();
        // With three steps and one undone the cursor is 2: the third step's lines go and the new
        // ones take their place.
        lines_.resize(lines_cursor_);
        lines_.push_back(std::move(pending_lines_));
        ++lines_cursor_;
    }
    report_dropped();
}

bool edit_history::undo(terrainutil::heightfield &hf)
{
    const bool undone = undo_.undo(hf);
    // May pass below zero: undoing right after a save gives -1, and redo returns it to 0.
    if (undone && steps_from_saved_)
        --*steps_from_saved_;
    if (undone && lines_cursor_ > 0)
        --lines_cursor_;
    publish();
    return undone;
}

bool edit_history::redo(terrainutil::heightfield &hf)
{
    const bool redone = undo_.redo(hf);
    if (redone && steps_from_saved_)
        ++*steps_from_saved_;
    if (redone && lines_cursor_ < lines_.size())
        ++lines_cursor_;
    publish();
    return redone;
}

void edit_history::set_budget(std::size_t bytes)
{
    undo_.set_budget(bytes);
    report_dropped();
    publish();
}

edit_history::names edit_history::current_names() const
{
    // An empty steps_from_saved_ compares unequal to 0, so a terrain with no way back to the saved
    // one counts as modified.
    return {undo_.undo_name(), undo_.redo_name(), steps_from_saved_ != 0, undo_.step_names(), undo_.undo_count()};
}

// A new terrain in effect is a flat start: the steps before it are no part of
// it. The mask is written where a run found it otherwise than the lines
// before leave it, from the mask of a flat start.
std::vector<std::string> edit_history::lines_in_effect() const
{
    const auto end = lines_.begin() + std::ptrdiff_t(lines_cursor_);
    // Searched backwards from the cursor, so the latest new terrain in effect wins and undone ones
    // are ignored. For steps A, B, C with B a new terrain, the loop below starts at B.
    const auto fresh = std::find_if(std::make_reverse_iterator(end), lines_.rend(),
                                    [](const step_lines &step) { return starts_new_terrain(step.lines); });
    std::vector<std::string> out;
    if (fresh == lines_.rend() && !start_lines_.empty())
        out.push_back(start_lines_);
    std::string properties = unmasked_lines, painted;
    // The new terrain's own step makes the flat start at its size.
    for (auto step = fresh == lines_.rend() ? lines_.begin() : std::next(fresh).base(); step != end; ++step) {
        std::string lines;
        // Steps made by record carry no mask and leave the tracked one alone; consecutive runs
        // under the same mask write it at most once.
        if (step->mask && step->mask->properties != properties) {
            properties = step->mask->properties;
            lines += "# mask\n" + properties;
        }
        if (step->mask && step->mask->painted && *step->mask->painted != painted) {
            painted = *step->mask->painted;
            lines += "# the painted mask\nmask-clear\n" + painted;
        }
        out.push_back(lines + step->lines);
    }
    return out;
}

void edit_history::mark_saved()
{
    steps_from_saved_ = 0;
    publish();
}

void edit_history::report_dropped()
{
    const std::size_t dropped = undo_.take_dropped();
    if (dropped == 0)
        return;
    const std::string budget = amount_of(undo_.budget());
    if (dropped == 1)
        say("undo history: the oldest step was dropped to stay within " + budget + "\n");
    else
        say("undo history: the " + std::to_string(dropped) + " oldest steps were dropped to stay within " + budget +
            "\n");
}

void edit_history::publish()
{
    if (names_changed_)
        names_changed_(current_names());
}

} // namespace v_gui
