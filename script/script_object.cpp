#include "script/script_object.h"

namespace terrainscript
{

template <typename Map, typename Value> int script_object::set_in(Map &table, const std::string &name, Value value)
{
    {
        std::lock_guard guard(tables_mutex_);
        auto it = table.find(name);
        if (it == table.end())
            return no_such_property;
        it->second = std::move(value);
    }
    properties_changed();
    return property_done;
}

template <typename Map, typename Value>
int script_object::get_from(const Map &table, const std::string &name, Value *out)
{
    std::lock_guard guard(tables_mutex_);
    auto it = table.find(name);
    if (it == table.end())
        return no_such_property;
    *out = it->second;
    return property_done;
}

template <typename Map, typename Value> void script_object::create_in(Map &table, std::string name, Value value)
{
    std::lock_guard guard(tables_mutex_);
    table[std::move(name)] = std::move(value);
}

int script_object::set_string_property(std::string name, std::string value)
{
    return set_in(string_properties, name, std::move(value));
}
int script_object::set_float_property(std::string name, float value)
{
    return set_in(float_properties, name, value);
}
int script_object::set_int_property(std::string name, std::int32_t value)
{
    return set_in(int_properties, name, value);
}
int script_object::set_bool_property(std::string name, bool value)
{
    return set_in(bool_properties, name, value);
}

int script_object::get_string_property(std::string name, std::string *out)
{
    return get_from(string_properties, name, out);
}
int script_object::get_float_property(std::string name, float *out)
{
    return get_from(float_properties, name, out);
}
int script_object::get_int_property(std::string name, std::int32_t *out)
{
    return get_from(int_properties, name, out);
}
int script_object::get_bool_property(std::string name, bool *out)
{
    return get_from(bool_properties, name, out);
}

void script_object::create_string_property(std::string name, std::string value)
{
    create_in(string_properties, std::move(name), std::move(value));
}
void script_object::create_float_property(std::string name, float value)
{
    create_in(float_properties, std::move(name), value);
}
void script_object::create_int_property(std::string name, std::int32_t value)
{
    create_in(int_properties, std::move(name), value);
}
void script_object::create_bool_property(std::string name, bool value)
{
    create_in(bool_properties, std::move(name), value);
}

} // namespace terrainscript
