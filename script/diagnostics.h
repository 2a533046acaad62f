#pragma once

#include <string>
#include <vector>

namespace terrainscript
{

// Told, beside the engine's own output and never through it, what a line got
// wrong: one line of text naming the object, the property and the mistake.
class diagnostic_listener
{
  public:
    virtual ~diagnostic_listener() = default;
    // `failure`: the line did not do what it asked for (a refused write or
    // run, an unknown name). Called on the thread executing the line, under
    // the engine's lock.
    virtual void diagnose(const std::string &text, bool failure) = 0;
};

// The registered name closest to `typed` within a small edit distance, for a
// "did you mean"; empty when none is close.
std::string nearest_name(const std::string &typed, const std::vector<std::string> &names);

} // namespace terrainscript
