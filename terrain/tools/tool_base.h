#pragma once

#include "script/script_object.h"
#include "terrain/heightfield.h"
#include "terrain/tools/run_control.h"

namespace terraintool
{

// Every tool's static properties() returns its table (property_table.h).
template <class Tool> class property_table;

// A terrain tool: a script object whose properties are its parameters and
// whose apply runs it once on the one heightfield.
class tool_base : public terrainscript::script_object
{
  public:
    // Run(hfMgr()) as a guarded run (guarded_run.h).
    void apply() override;
    virtual void Run(terrainutil::heightfield *hf) = 0;
    virtual const char *Name() const = 0;
    // The property that sets how much a run changes the heights, named when a
    // run is taken back for leaving heights that are not finite.
    virtual const char *amount_property() const = 0;
    // The name it is registered under, for the lines that report on a run.
    virtual const char *registered_name() const = 0;

    // The working set hands each tool its control and the name it is
    // registered under; both outlive the tool's runs.
    void attach(run_control *control, const char *script_name);
    const run_control *control() const { return control_; }

    // Whether the run in progress was asked to stop. Run looks at it at cheap
    // boundaries and returns early when it is set.
    bool cancelled() const { return stop_requested(control_); }
    // Run calls it after each of its iterations.
    void iteration_ended(const terrainutil::heightfield &hf) const { terraintool::iteration_ended(control_, hf); }

  private:
    run_control *control_ = nullptr;
    const char *script_name_ = "";
};

} // namespace terraintool
