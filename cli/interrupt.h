#pragma once

#include <csignal>
#include <string>

#include "terrain/tools/run_control.h"

namespace cli
{

// Ctrl+C for the runner. The first SIGINT marks the process interrupted and
// asks the tool run in progress to stop; the handler then gives way to the
// default, so a second SIGINT ends the process at once. A run that starts
// after the first one stops at once too. One at a time; restores the default
// handling when it goes.
class sigint_watch : public terraintool::run_observer
{
  public:
    explicit sigint_watch(terraintool::run_control &control);
    sigint_watch(const sigint_watch &) = delete;
    sigint_watch &operator=(const sigint_watch &) = delete;
    ~sigint_watch() override;

    bool interrupted() const;
    // The script name of the run that the interrupt cancelled, or empty.
    const std::string &cancelled_run() const { return cancelled_run_; }

    void run_starting(const char *name, terrainutil::heightfield &hf) override;
    void run_finished(const char *name, terrainutil::heightfield &hf, bool cancelled) override;

  private:
    terraintool::run_control &control_;
    std::string cancelled_run_;
};

// While one lives, SIGINT waits: a file being written is finished and renamed
// into place, never cut off with its temporary file left beside it.
class sigint_held
{
  public:
    sigint_held();
    sigint_held(const sigint_held &) = delete;
    sigint_held &operator=(const sigint_held &) = delete;
    ~sigint_held();

  private:
    sigset_t previous_;
};

} // namespace cli
