#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "script/script_object.h"

namespace terrainscript
{

// The registry of script objects by name. It owns nothing.
class objectmanager
{
  public:
    // Registered by storing under the name; a taken name is replaced silently.
    std::map<std::string, script_object *> objects;

    script_object *findobject(const std::string &name) const;

    int set_string_property(const std::string &object, std::string property, std::string value);
    int set_float_property(const std::string &object, std::string property, float value);
    int set_int_property(const std::string &object, std::string property, std::int32_t value);
    int set_bool_property(const std::string &object, std::string property, bool value);
    int get_string_property(const std::string &object, std::string property, std::string *out);
    int get_float_property(const std::string &object, std::string property, float *out);
    int get_int_property(const std::string &object, std::string property, std::int32_t *out);
    int get_bool_property(const std::string &object, std::string property, bool *out);
};

extern objectmanager object_manager;
objectmanager *objectmgr();

} // namespace terrainscript
