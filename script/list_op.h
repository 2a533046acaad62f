#pragma once

#include <functional>
#include <string>

#include "script/engine.h"

namespace terrainscript
{

// list: the registered objects, one a line. list "NAME": each property of that
// object as the assignment that sets its current value, with its type, its
// default and, where known, its range.
class list_op : public engine_functor_op
{
  public:
    // The range of an object's property in property units ("1 to 50000"), or
    // empty where none is known.
    using range_source = std::function<std::string(const std::string &object, const std::string &property)>;

    explicit list_op(range_source ranges = {});

    void operator()(engine &e, std::string &args) override;

    // What list prints, without and with a name; empty for a name that is not
    // registered. Read the values under the engine's lock.
    static std::string registry_text();
    std::string object_text(const std::string &name) const;

  private:
    range_source ranges;
};

} // namespace terrainscript
