#include "workspace/edit_history.h"

#include "platform/status_sink.h"
#include "script/engine.h"

namespace v_gui
{

namespace
{

constexpr std::size_t mebibyte = std::size_t(1) << 20;

std::string amount_of(std::size_t bytes)
{
    return bytes % mebibyte == 0 ? std::to_string(bytes / mebibyte) + " MiB" : std::to_string(bytes) + " bytes";
}

} // namespace

edit_history::edit_history(std::function<void(const names &)> names_changed,
                           std::function<void(bool running)> running_changed)
    : names_changed_(std::move(names_changed)), running_changed_(std::move(running_changed))
{
}

void edit_history::begin(const std::string &name, terrainutil::heightfield &hf)
{
    if (!undo_.begin(name, hf)) {
        // The change cannot be undone: nothing leads back to the saved terrain.
        steps_from_saved_.reset();
        undo_.take_dropped();
        terrainscript::scriptengine()->printf(
            "undo history: not enough memory to keep the terrain; %s cannot be undone, nor anything before it\n",
            name.c_str());
    }
}

void edit_history::run_starting(const char *name, terrainutil::heightfield &hf)
{
    begin(name, hf);
    if (running_changed_)
        running_changed_(true);
}

void edit_history::run_finished(const char *name, terrainutil::heightfield &hf, bool cancelled)
{
    if (cancelled) {
        if (undo_.abort(hf))
            terrainscript::scriptengine()->printf("%s cancelled; the terrain is as it was\n", name);
        else
            terrainscript::scriptengine()->printf("%s cancelled; the terrain could not be put back\n", name);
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

bool edit_history::record(const std::string &name, terrainutil::heightfield &hf, const std::function<bool()> &change)
{
    begin(name, hf);
    const bool done = change();
    commit(hf);
    publish();
    return done;
}

// A new step cuts off the redo steps, and with them a saved terrain there.
void edit_history::commit(terrainutil::heightfield &hf)
{
    if (undo_.commit(hf)) {
        if (steps_from_saved_ && *steps_from_saved_ >= 0)
            ++*steps_from_saved_;
        else
            steps_from_saved_.reset();
    }
    report_dropped();
}

bool edit_history::undo(terrainutil::heightfield &hf)
{
    const bool undone = undo_.undo(hf);
    if (undone && steps_from_saved_)
        --*steps_from_saved_;
    publish();
    return undone;
}

bool edit_history::redo(terrainutil::heightfield &hf)
{
    const bool redone = undo_.redo(hf);
    if (redone && steps_from_saved_)
        ++*steps_from_saved_;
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
    return {undo_.undo_name(), undo_.redo_name(), steps_from_saved_ != 0};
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
        terrainscript::scriptengine()->printf("undo history: the oldest step was dropped to stay within %s\n",
                                              budget.c_str());
    else
        terrainscript::scriptengine()->printf("undo history: the %zu oldest steps were dropped to stay within %s\n",
                                              dropped, budget.c_str());
}

void edit_history::publish()
{
    if (names_changed_)
        names_changed_(current_names());
}

} // namespace v_gui
