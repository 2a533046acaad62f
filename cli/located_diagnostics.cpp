/*
 * Prints what the engine reports behind the place last given to at(), and keeps a failure flag
 * that, once set, stays set.
 */
#include "located_diagnostics.h"

#include "script/engine.h"

namespace cli
{

located_diagnostics::located_diagnostics(std::ostream &out) : out_(out)
{
    terrainscript::scriptengine()->set_diagnostics(this);
}

located_diagnostics::~located_diagnostics()
{
    terrainscript::scriptengine()->set_diagnostics(nullptr);
}

void located_diagnostics::diagnose(const std::string &text, bool failure)
{
    failed_ = failed_ || failure;
    out_ << where_ << ": " << text << std::endl;
}

} // namespace cli
