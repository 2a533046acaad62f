#pragma once

#include <string>

#include "script/diagnostics.h"
#include "shell/cmnd_line.h"

namespace v_gui
{

// Shows the engine's diagnostics in the console while it exists.
class console_diagnostics : public terrainscript::diagnostic_listener
{
  public:
    explicit console_diagnostics(cmndLine &console);
    ~console_diagnostics() override;
    console_diagnostics(const console_diagnostics &) = delete;
    console_diagnostics &operator=(const console_diagnostics &) = delete;

    void diagnose(const std::string &text, bool failure) override;

  private:
    cmndLine &console;
};

} // namespace v_gui
