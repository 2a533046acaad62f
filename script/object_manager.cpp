/*
 * Finds script objects by name and passes property reads and writes on to them. Each typed call
 * goes through one helper, which looks the object up and calls the matching member on it. The
 * object's own result code comes back unchanged, and a missing object has a code of its own.
 */
#include "script/object_manager.h"

namespace terrainscript
{

objectmanager object_manager;

objectmanager *objectmgr()
{
    return &object_manager;
}

// Gives null for an unknown name, which callers have to test before using the result.
script_object *objectmanager::findobject(const std::string &name) const
{
    auto it = objects.find(name);
    return it == objects.end() ? nullptr : it->second;
}

namespace
{

// Calling through a pointer to a virtual member still picks the override, so an object that
// replaces a setter or getter is respected here.
template <typename Member, typename Arg>
int forward(const objectmanager &m, const std::string &object, Member member, std::string property, Arg arg)
{
    script_object *o = m.findobject(object);
    // no_such_object is 1 and no_such_property is 2, so a caller can tell a wrong object from a
    // wrong property. For a getter, a missing object leaves *out untouched.
    return o ? (o->*member)(std::move(property), std::move(arg)) : no_such_object;
}

} // namespace

int objectmanager::set_string_property(const std::string &object, std::string property, std::string value)
{
    return forward(*this, object, &script_object::set_string_property, std::move(property), std::move(value));
}
int objectmanager::set_float_property(const std::string &object, std::string property, float value)
{
    return forward(*this, object, &script_object::set_float_property, std::move(property), value);
}
int objectmanager::set_int_property(const std::string &object, std::string property, std::int32_t value)
{
    return forward(*this, object, &script_object::set_int_property, std::move(property), value);
}
int objectmanager::set_bool_property(const std::string &object, std::string property, bool value)
{
    return forward(*this, object, &script_object::set_bool_property, std::move(property), value);
}
int objectmanager::get_string_property(const std::string &object, std::string property, std::string *out)
{
    return forward(*this, object, &script_object::get_string_property, std::move(property), out);
}
int objectmanager::get_float_property(const std::string &object, std::string property, float *out)
{
    return forward(*this, object, &script_object::get_float_property, std::move(property), out);
}
int objectmanager::get_int_property(const std::string &object, std::string property, std::int32_t *out)
{
    return forward(*this, object, &script_object::get_int_property, std::move(property), out);
}
int objectmanager::get_bool_property(const std::string &object, std::string property, bool *out)
{
    return forward(*this, object, &script_object::get_bool_property, std::move(property), out);
}

} // namespace terrainscript
