#pragma once

#include <ostream>
#include <string>

#include "script/diagnostics.h"

namespace cli
{

// Prints the engine's diagnostics on `out` as "mountain.ts:12: ...", naming
// the line being run, and remembers whether any told of a failure. Attached
// to the engine while it lives.
class located_diagnostics : public terrainscript::diagnostic_listener
{
  public:
    explicit located_diagnostics(std::ostream &out);
    ~located_diagnostics() override;
    located_diagnostics(const located_diagnostics &) = delete;
    located_diagnostics &operator=(const located_diagnostics &) = delete;

    // Where the lines from now on come from.
    void at(std::string where) { where_ = std::move(where); }
    bool failed() const { return failed_; }

    void diagnose(const std::string &text, bool failure) override;

  private:
    std::ostream &out_;
    std::string where_;
    bool failed_ = false;
};

} // namespace cli
