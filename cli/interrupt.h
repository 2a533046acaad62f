#pragma once

#include <csignal>

namespace cli
{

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
