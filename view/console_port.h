#pragma once

#include <string>

namespace v_gui
{

// The console as code outside the shell reaches it. Calls may come from any
// thread; each is carried out on the GUI thread, in the order made (at once
// when made there), and its text comes after everything written to standard
// output before the call.
class console_port
{
  public:
    virtual ~console_port() = default;

    // Switches to display mode, if not there yet, and prints `text`. The
    // console stays in display mode until the matching releaseDisplay.
    virtual void holdDisplay(std::string text) = 0;
    // Prints `text`; when no hold is left (a line typed into the console holds
    // too, until it has finished), returns to command mode with a fresh prompt.
    virtual void releaseDisplay(std::string text) = 0;
};

} // namespace v_gui
