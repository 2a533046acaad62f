#pragma once

#include <cstdint>
#include <optional>

#include "terrain/tools/run_control.h"
#include "view/point_capture_target.h"
#include "workspace/edit_history.h"
#include "workspace/terrain_actions.h"
#include "workspace/terrain_commands.h"
#include "workspace/working_set.h"

namespace v_gui
{

// The working set as a program without a display drives it (vellacor-cli, the
// Python module): built on a headless view, with a quiet edit history that
// keeps the steps for undo, redo and save-session, the terrain commands and
// actions, and the random numbers started afresh from `seed`
// (platform::start_random). One at a time, as the working set is.
class headless_workspace
{
  public:
    headless_workspace(terrain_size size, std::optional<std::uint32_t> seed);
    headless_workspace(const headless_workspace &) = delete;
    headless_workspace &operator=(const headless_workspace &) = delete;
    ~headless_workspace();

    // Every run is told to `watch` (not null) first, then to the history.
    // Only while no run is in progress.
    void watch_runs(terraintool::run_observer &watch);

  private:
    headless_view view_;

  public:
    working_set set;
    edit_history history{{}, {}, true};
    terrain_actions actions{set, &history};

  private:
    std::optional<terraintool::observer_pair> observers_;
    terrain_commands commands_{set, history};
};

} // namespace v_gui
