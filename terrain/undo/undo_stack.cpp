/*
 * Records edits of a heightfield as steps that can be undone and redone. begin copies the heights;
 * commit compares that copy with the field and stores the old samples of the changed stretches, or
 * the whole old grid if the size changed. undo and redo swap stored samples with the field's, so
 * one buffer serves both directions. Steps below cursor_ can be undone, those from cursor_ on
 * redone. depth_ counts nested edits, which the outermost pair records as one step.
 */
#include "terrain/undo/undo_stack.h"

#include <algorithm>
#include <bit>
#include <new>
#include <utility>

namespace terrainutil
{

namespace
{

std::size_t samples_of(const heightfield &hf)
{
    return std::size_t(hf.width()) * hf.height();
}

// Bits, not values: NaN stays NaN and -0 differs from +0.
bool same_bits(float a, float b)
{
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

// Unchanged gaps this short cost less stored than the bookkeeping of another run.
constexpr std::size_t folded_gap = 4;

// Calls `run(offset, length)` for each stretch of changed samples in order,
// with unchanged gaps of up to folded_gap inside the stretch around them.
template <class Run> void for_each_change_run(const float *before, const float *after, std::size_t n, Run run)
{
    // end is one past the last changed sample, and 0 while no stretch is open. Changes at 2 and 7
    // lie 4 unchanged samples apart and give one run (2, 6); changes at 2 and 8 give two runs of
    // one.
    std::size_t offset = 0, end = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (same_bits(before[i], after[i]))
            continue;
        if (end > 0 && i - end <= folded_gap) {
            end = i + 1;
            continue;
        }
        if (end > 0)
            run(offset, end - offset);
        offset = i;
        end = i + 1;
    }
    if (end > 0)
        run(offset, end - offset);
}

} // namespace

undo_stack::undo_stack(std::size_t budget_bytes) : budget_(budget_bytes) {}

bool undo_stack::begin(const std::string &name, const heightfield &hf)
{
    // A nested begin keeps the outer name and copy, and reports whether that copy was made.
    if (depth_++ > 0)
        return kept_;
    try {
        pending_name_ = name;
        pending_.assign(hf.data(), hf.data() + samples_of(hf));
        pending_width_ = hf.width();
        pending_height_ = hf.height();
        kept_ = true;
    } catch (const std::bad_alloc &) {
        pending_ = std::vector<float>();
        kept_ = false;
        // The edit goes ahead unrecorded, so the older steps would no longer fit the heights they
        // are swapped with.
        drop_all();
    }
    return kept_;
}

// Opens an edit without copying the heights, at the price of the history. It still counts in
// depth_, so it needs its own commit; inside another edit it does nothing else.
void undo_stack::begin_unkept()
{
    if (depth_++ > 0)
        return;
    pending_ = std::vector<float>();
    kept_ = false;
    drop_all();
}

undo_stack::step undo_stack::make_step(const heightfield &hf)
{
    step s;
    s.name = pending_name_;
    s.width = pending_width_;
    s.height = pending_height_;
    // Offsets into the old grid mean nothing in one of another size, so the old grid is kept
    // whole.
    if (hf.width() != pending_width_ || hf.height() != pending_height_) {
        s.whole = true;
        s.values = std::move(pending_);
        return s;
    }
    const float *before = pending_.data(), *after = hf.data();
    const std::size_t n = pending_.size();
    std::size_t runs = 0, covered = 0;
    for_each_change_run(before, after, n, [&](std::size_t, std::size_t length) {
        ++runs;
        covered += length;
    });
    if (runs == 0)
        return s;
    // covered includes the folded gaps. When it reaches n, the copy itself becomes the single run
    // and nothing new is allocated for the samples.
    if (covered == n) {
        s.runs.push_back({0, n});
        s.values = std::move(pending_);
        return s;
    }
    // Counted first, so that nothing grows by doubling. As every gap between
    // runs is longer than folded_gap, the runs and their samples then take
    // fewer bytes than the whole grid as one run would.
    s.runs.reserve(runs);
    s.values.reserve(covered);
    for_each_change_run(before, after, n, [&](std::size_t offset, std::size_t length) {
        s.runs.push_back({offset, length});
        s.values.insert(s.values.end(), before + offset, before + offset + length);
    });
    return s;
}

bool undo_stack::commit(const heightfield &hf)
{
    // Closing an inner edit, or committing with none open, records nothing.
    if (depth_ == 0 || --depth_ > 0)
        return false;
    bool recorded = false;
    if (kept_) {
        try {
            step s = make_step(hf);
            // An edit that changed nothing adds no step and leaves the redo steps in place.
            if (s.whole || !s.runs.empty()) {
                // A new edit ends the redo branch: with cursor_ at 2 of 5 steps, the last three
                // go.
                steps_.erase(steps_.begin() + std::ptrdiff_t(cursor_), steps_.end());
                steps_.push_back(std::move(s));
                cursor_ = steps_.size();
                recorded = true;
                keep_within_budget();
            }
        } catch (const std::bad_alloc &) {
            // The field has changed but no step describes how, so the steps before it can no
            // longer be applied.
            drop_all();
        }
    }
    pending_ = std::vector<float>();
    return recorded;
}

bool undo_stack::abort(heightfield &hf)
{
    if (depth_ == 0)
        return false;
    // Ends every nested level at once; commits still to come from outer levels find depth_ at 0
    // and return false.
    depth_ = 0;
    if (!kept_)
        return false;
    hf.assign(pending_width_, pending_height_, std::exchange(pending_, std::vector<float>()));
    hf.dirty = true;
    return true;
}

// Swaps a step's samples with the field's. A step that held the heights before the edit then holds
// those after it, and a second call reverses the first.
bool undo_stack::exchange(step &s, heightfield &hf)
{
    if (s.whole) {
        try {
            // Copied before either side is touched, so if memory runs out here both stay as they
            // were.
            std::vector<float> current(hf.data(), hf.data() + samples_of(hf));
            const std::uint32_t width = hf.width(), height = hf.height();
            hf.assign(s.width, s.height, std::exchange(s.values, std::move(current)));
            s.width = width;
            s.height = height;
        } catch (const std::bad_alloc &) {
            return false;
        }
    } else {
        if (hf.width() != s.width || hf.height() != s.height)
            return false;
        // The values of all runs lie end to end. With runs (2, 6) and (20, 1), the first six
        // belong to samples 2 to 7 and the seventh to sample 20.
        float *held = s.values.data();
        for (const change_run &r : s.runs) {
            std::swap_ranges(held, held + r.length, hf.data() + r.offset);
            held += r.length;
        }
    }
    hf.dirty = true;
    return true;
}

bool undo_stack::undo(heightfield &hf)
{
    // The exchange comes last in the test, so it is tried only with a step to undo and no edit
    // open. cursor_ moves only if it succeeds.
    if (depth_ > 0 || cursor_ == 0 || !exchange(steps_[cursor_ - 1], hf))
        return false;
    --cursor_;
    // Swapping a whole grid can change the step's size, so the budget is checked again.
    keep_within_budget();
    return true;
}

bool undo_stack::redo(heightfield &hf)
{
    if (depth_ > 0 || cursor_ == steps_.size() || !exchange(steps_[cursor_], hf))
        return false;
    ++cursor_;
    keep_within_budget();
    return true;
}

std::string undo_stack::undo_name() const
{
    return cursor_ > 0 ? steps_[cursor_ - 1].name : std::string();
}

std::string undo_stack::redo_name() const
{
    return cursor_ < steps_.size() ? steps_[cursor_].name : std::string();
}

std::vector<std::string> undo_stack::step_names() const
{
    std::vector<std::string> names;
    for (const step &s : steps_)
        names.push_back(s.name);
    return names;
}

void undo_stack::set_budget(std::size_t bytes)
{
    budget_ = bytes;
    keep_within_budget();
}

std::size_t undo_stack::bytes_of(const step &s)
{
    // Counts elements in use, not reserved capacity; the copy held by an open edit is not part of
    // the total.
    return sizeof(step) + s.name.size() + s.runs.size() * sizeof(change_run) + s.values.size() * sizeof(float);
}

std::size_t undo_stack::memory_used() const
{
    std::size_t total = 0;
    for (const step &s : steps_)
        total += bytes_of(s);
    return total;
}

std::size_t undo_stack::take_dropped()
{
    return std::exchange(dropped_, 0);
}

// Does not add to dropped_, unlike drop_all, which counts the steps lost.
void undo_stack::clear()
{
    steps_.clear();
    cursor_ = 0;
}

void undo_stack::drop_all()
{
    dropped_ += steps_.size();
    clear();
}

void undo_stack::keep_within_budget()
{
    std::size_t used = memory_used();
    // The oldest undo step goes first, and once none is left, the redo step furthest ahead, so the
    // remaining steps still follow on from the current heights. With cursor_ at 1 of 3 steps, the
    // order is first, third, second. A single step larger than the budget is dropped too.
    while (used > budget_ && !steps_.empty()) {
        if (cursor_ > 0) {
            used -= bytes_of(steps_.front());
            steps_.pop_front();
            --cursor_;
        } else {
            used -= bytes_of(steps_.back());
            steps_.pop_back();
        }
        ++dropped_;
    }
}

} // namespace terrainutil
