#pragma once

#include "script/script_object.h"
#include "terrain/heightfield.h"

namespace terraintool {

// A terrain tool: a script object whose properties are its parameters and
// whose apply runs it once on the one heightfield.
class tool_base : public terrainscript::script_object {
public:
    void apply() override { Run(hfMgr()); }
    virtual void Run(terrainutil::heightfield *hf) = 0;
    virtual const char *Name() const = 0;
};

} // namespace terraintool
