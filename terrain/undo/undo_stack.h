#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "terrain/heightfield.h"

namespace terrainutil
{

// The undo history of the terrain as a whole: each step is one change (a tool
// run, a smooth, an open, an import) between begin and commit. Undo and redo
// put back the heights bit for bit, sizes included.
//
// A step keeps only the samples its change touched (the whole grid when the
// size changed), and undo and redo swap them with the terrain's. So undo is
// exact only while every change of the heights goes through begin and commit.
//
// Not synchronised: one thread at a time, in the editor the script thread that
// runs the tools, opens and imports. Other threads learn the menu names from
// what that thread passes on after each call.
class undo_stack
{
  public:
    static constexpr std::size_t default_budget = std::size_t(512) << 20;

    explicit undo_stack(std::size_t budget_bytes = default_budget);

    // Opens a step and keeps the terrain as it is now. Nested begin and commit
    // pairs fold into the outermost step. False when there was no memory to
    // keep the terrain: the step still opens, but the change it brackets
    // cannot be undone, so every older step is dropped (and counted).
    bool begin(const std::string &name, const heightfield &hf);
    // Opens a step without keeping the terrain, as begin does when there is
    // no memory for it: every older step is dropped (and counted).
    void begin_unkept();

    // Closes the step. True when it was recorded: the redo steps are then
    // gone, and the oldest steps may have been dropped to keep within the
    // budget. False for a step that changed no sample (it is dropped, the redo
    // steps stay), an inner commit, or no open step.
    bool commit(const heightfield &hf);

    // Puts back the terrain exactly as it was at the outermost begin, sets
    // dirty and closes the step, nested ones included. False when no step was
    // open or the terrain was not kept (begin returned false).
    bool abort(heightfield &hf);

    // Exchange the terrain with the state before (undo) or after (redo) the
    // newest step on that side and set dirty. False, changing nothing, when
    // there is no such step, a step is open, or the terrain's size is not the
    // one the step was recorded on.
    bool undo(heightfield &hf);
    bool redo(heightfield &hf);

    // The names for the Edit menu ("rain-erode", "open terrain.hf"); empty when none.
    std::string undo_name() const;
    std::string redo_name() const;
    // Every step kept, oldest first; the first undo_count() are in effect.
    std::vector<std::string> step_names() const;
    std::size_t undo_count() const { return cursor_; }
    std::size_t redo_count() const { return steps_.size() - cursor_; }
    bool step_open() const { return depth_ > 0; }
    // Whether a step is open with the terrain kept, so that abort can put it back.
    bool keeps_terrain() const { return depth_ > 0 && kept_; }
    // The terrain as the open step found it, while keeps_terrain().
    const float *kept_heights() const { return keeps_terrain() ? pending_.data() : nullptr; }

    // Steps are dropped, oldest first and then the furthest redo, whenever
    // the recorded steps need more bytes than this; a step larger than the
    // whole budget is not kept. The before-state of an open step is extra.
    void set_budget(std::size_t bytes);
    std::size_t budget() const { return budget_; }
    std::size_t memory_used() const;

    // How many steps were dropped, for the budget or for want of memory,
    // since the last call; so the caller can say so.
    std::size_t take_dropped();

    void clear();

  private:
    struct change_run {
        std::size_t offset, length;
    };

    // Holds the state that is not on the terrain: before the change after a
    // commit or redo, after it after an undo.
    struct step {
        std::string name;
        std::uint32_t width = 0, height = 0;
        bool whole = false;
        std::vector<change_run> runs;
        std::vector<float> values;
    };

    static bool exchange(step &s, heightfield &hf);
    static std::size_t bytes_of(const step &s);
    step make_step(const heightfield &hf);
    void drop_all();
    void keep_within_budget();

    std::deque<step> steps_;
    std::size_t cursor_ = 0; // steps_[0, cursor_) undo, the rest redo
    std::size_t budget_;
    std::size_t dropped_ = 0;

    unsigned depth_ = 0;
    bool kept_ = false;
    std::string pending_name_;
    std::uint32_t pending_width_ = 0, pending_height_ = 0;
    std::vector<float> pending_;
};

} // namespace terrainutil
