/*
 * Registers with the script engine on construction, unregisters on destruction, and in between
 * passes each diagnostic's text to the console, dropping the flag.
 */
#include "shell/console_diagnostics.h"

#include "script/engine.h"

namespace v_gui
{

console_diagnostics::console_diagnostics(cmndLine &console) : console(console)
{
    terrainscript::scriptengine()->set_diagnostics(this);
}

console_diagnostics::~console_diagnostics()
{
    terrainscript::scriptengine()->set_diagnostics(nullptr);
}

void console_diagnostics::diagnose(const std::string &text, bool)
{
    console.printDiagnostic(text);
}

} // namespace v_gui
