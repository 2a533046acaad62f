/*
 * Attaches the history to the working set's runs, alone or paired with a second observer.
 */
#include "workspace/headless_workspace.h"

#include "platform/clock_seed.h"
#include "workspace/session_lines.h"

namespace v_gui
{

headless_workspace::headless_workspace(terrain_size size, std::optional<std::uint32_t> seed) : set(view_, nullptr, size)
{
    set.control.set_observer(&history);
    if (size != terrain_size{})
        history.set_start_lines(new_terrain_lines(size));
    platform::start_random(seed);
}

headless_workspace::~headless_workspace()
{
    // Members are destroyed in reverse order, so history and observers_ go before set, which must
    // not keep pointing at them.
    set.control.set_observer(nullptr);
}

void headless_workspace::watch_runs(terraintool::run_observer &watch)
{
    observers_.emplace(watch, history);
    set.control.set_observer(&*observers_);
}

} // namespace v_gui
