#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "script/engine.h"

// Puts a check in front of commands registered with the engine, for every
// line that reaches them, a script's lines under "run" too. The check may
// rewrite the arguments, or refuse the line with a reason, printed as one line
// through the engine, and the command is not called. Every command is put
// back when this goes.
class command_guards
{
  public:
    // The reason for refusing `args`, or nothing to hand them on.
    using check = std::function<std::optional<std::string>(std::string &args)>;

    command_guards();
    command_guards(const command_guards &) = delete;
    command_guards &operator=(const command_guards &) = delete;
    ~command_guards();

    // The command registered as `keyword` now is checked by `first`.
    void guard(const std::string &keyword, check first);

  private:
    class guard_op;
    std::vector<std::unique_ptr<guard_op>> guards_;
};
