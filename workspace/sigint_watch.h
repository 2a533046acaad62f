#pragma once

#include <csignal>
#include <string>

#include "terrain/tools/run_control.h"

namespace v_gui
{

// Ctrl+C for a runner without a display (vellacor-cli, the Python module).
// As a run observer it cancels a run that starts once SIGINT was seen; while
// a `catching` lives, the first SIGINT marks the process interrupted and asks
// the tool run in progress to stop, and the handler then gives way to the
// default, so a second SIGINT ends the process at once. One at a time.
class sigint_watch : public terraintool::run_observer
{
  public:
    explicit sigint_watch(terraintool::run_control &control) : control_(control) {}

    // Catches SIGINT for the watch, and puts the handling found back when it goes.
    class catching
    {
      public:
        explicit catching(sigint_watch &watch);
        catching(const catching &) = delete;
        catching &operator=(const catching &) = delete;
        ~catching();

      private:
        struct sigaction previous_ = {};
    };

    bool interrupted() const;
    // Forgets an interrupt seen before, for a runner that goes on after one.
    void reset();
    // The script name of the run that the interrupt cancelled, or empty.
    const std::string &cancelled_run() const { return cancelled_run_; }

    void run_starting(const char *name, terrainutil::heightfield &hf) override;
    void run_finished(const char *name, terrainutil::heightfield &hf, bool cancelled) override;

  private:
    terraintool::run_control &control_;
    std::string cancelled_run_;
};

} // namespace v_gui
