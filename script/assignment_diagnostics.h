#pragma once

#include <string>

#include "script/engine.h"
#include "script/script_object.h"

namespace terrainscript
{

// What an assignment that the engine ignores without a word got wrong, told
// to the engine's diagnostics. `line` and `value` are as the assignment read
// them, line feed and all.

// The line does not begin with a quoted property name.
void diagnose_unquoted_name(engine &e, const std::string &line);
// No "=" follows the name.
void diagnose_missing_equals(engine &e, const std::string &property);
// The write of `value`, read as `written`, gave `result`; nothing is told of
// one that succeeded unless its number was no number at all.
void diagnose_write(engine &e, const std::string &property, property_type written, const std::string &value,
                    int result);

} // namespace terrainscript
