#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "terrain/heightfield.h"
#include "terrain/tools/run_control.h"
#include "terrain/undo/undo_stack.h"
#include "workspace/session_lines.h"

namespace v_gui
{

// The editor's undo history: every change of the terrain as a whole is one
// step. Installed as the working set's run observer it sees every tool run,
// whichever thread or source started it; the editor records its own changes
// (smooth, open, import) with `record`. A run that was cancelled is undone on
// the spot and leaves no step.
//
// Beside the undo data each step keeps the terrainscript lines that repeat it
// (session_lines.h), and keeps them when the undo data is dropped for memory:
// the lines of the steps in effect rebuild the terrain from a flat start.
//
// Every call comes under the engine's execution lock (tool runs hold it, and
// the editor calls the rest from its script thread), which is all the
// synchronisation the history needs. The two callbacks are made under that
// lock on the calling thread: they must only post.
class edit_history : public terraintool::run_observer
{
  public:
    struct names {
        std::string undo, redo; // empty when there is nothing to undo or redo
        bool modified = false;  // the terrain differs from the one last saved or opened
        // The steps that can be undone or redone, oldest first; the first
        // `in_effect` of them are.
        std::vector<std::string> steps;
        std::size_t in_effect = 0;
    };

    // A quiet history says nothing, where its messages would be output of
    // their own (vellacor-cli's standard output).
    edit_history(std::function<void(const names &)> names_changed, std::function<void(bool running)> running_changed,
                 bool quiet = false);

    void run_starting(const char *name, terrainutil::heightfield &hf) override;
    void run_finished(const char *name, terrainutil::heightfield &hf, bool cancelled) override;
    // A run that must be taken back is undone on the spot and leaves no step.
    bool keeps_terrain() const override;
    bool put_back(terrainutil::heightfield &hf) override;
    void next_run_replays_as(const std::string &lines) override { next_run_lines_ = lines; }
    const float *kept_heights() const override;
    // How the mask confines each run, asked as the run starts; none for no mask.
    void set_mask_lines(std::function<mask_lines()> lines) { mask_lines_ = std::move(lines); }

    // One step named `name` around `change`, which says whether it succeeded;
    // a change that left every sample as it was makes no step. `lines` repeat
    // the change. Returns what `change` returned.
    bool record(const std::string &name, terrainutil::heightfield &hf, const std::function<bool()> &change,
                const std::string &lines = {});

    bool undo(terrainutil::heightfield &hf);
    bool redo(terrainutil::heightfield &hf);

    void set_budget(std::size_t bytes);
    names current_names() const;

    // The terrain as it is now is the one in its file: saved, opened or new.
    void mark_saved();

    // The lines of every step in effect, oldest first: undone steps left out,
    // redone ones in. A run's lines begin with those that set the mask as it
    // found it, where the steps before leave it otherwise.
    std::vector<std::string> lines_in_effect() const;
    // The lines that make the terrain the first step found, when it is not
    // the default flat start (vellacor-cli --size): the session's first step
    // while no new terrain is in effect.
    void set_start_lines(std::string lines) { start_lines_ = std::move(lines); }

  private:
    struct step_lines {
        std::string lines;
        std::optional<mask_lines> mask; // for a run: how the mask confined it
    };
    void begin(const std::string &name, step_lines lines, terrainutil::heightfield &hf);
    void commit(terrainutil::heightfield &hf);
    void say(const std::string &text) const;
    void report_dropped();
    void publish();

    terrainutil::undo_stack undo_;
    std::function<void(const names &)> names_changed_;
    std::function<void(bool)> running_changed_;
    // Steps from the saved terrain to the present one: negative when the
    // saved one is to be redone, empty when no undo or redo reaches it.
    std::optional<long long> steps_from_saved_ = 0;
    bool quiet_;
    // The lines of every step recorded, the first lines_cursor_ in effect; the
    // undo stack keeps the newest of them.
    std::vector<step_lines> lines_;
    std::size_t lines_cursor_ = 0;
    step_lines pending_lines_;
    std::string next_run_lines_;
    std::string start_lines_;
    std::function<mask_lines()> mask_lines_;
    bool unkept_step_ = false;
};

} // namespace v_gui
