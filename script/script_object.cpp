/*
 * Keeps an object's properties in one table per type, with a record of the value each was created
 * with. The typed public calls pick a table and leave the work to shared templates, which hold one
 * mutex while they touch it. A property must be created before it can be set, and a successful set
 * then notifies the object, whereas creating does not.
 */
#include "script/script_object.h"

#include "script/literal.h"

namespace terrainscript
{

template <typename Map, typename Value> int script_object::set_in(Map &table, const std::string &name, Value value)
{
    {
        // This scope ends before properties_changed runs. The mutex is not recursive, so an
        // override that read its properties while it was held would deadlock.
        std::lock_guard guard(tables_mutex_);
        auto it = table.find(name);
        // Setting does not create or convert: an integer written to a name that exists only as a
        // float ends here, with no notification.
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
    // The copy into *out is made under the lock, so a reader cannot see a string half written. A
    // missing name leaves *out as it was.
    std::lock_guard guard(tables_mutex_);
    auto it = table.find(name);
    if (it == table.end())
        return no_such_property;
    *out = it->second;
    return property_done;
}

const char *type_name(property_type type)
{
    switch (type) {
    case property_type::integer:
        return "integer";
    case property_type::float_number:
        return "float";
    case property_type::string:
        return "string";
    case property_type::boolean:
        return "boolean";
    }
    return "";
}

template <typename Map, typename Value>
void script_object::create_in(Map &table, property_type type, std::string name, Value value)
{
    std::lock_guard guard(tables_mutex_);
    // The default is written before the moves on the next line, which may leave name and value
    // empty. Creating a property again replaces both its value and its default.
    defaults_[{type, name}] = literal(value);
    table[std::move(name)] = std::move(value);
}

std::vector<property_entry> script_object::property_list()
{
    std::lock_guard guard(tables_mutex_);
    std::vector<property_entry> entries;
    // The lookup in defaults_ finds an existing entry, since create_in fills both maps and set_in
    // adds no names. The type is part of the key because one name can exist under several types:
    // "size" made as integer 5 and float 5 lists as 5 and 5.0.
    auto add = [&](const auto &table, property_type type) {
        for (const auto &[name, value] : table)
            entries.push_back({name, type, literal(value), defaults_[{type, name}]});
    };
    add(int_properties, property_type::integer);
    add(float_properties, property_type::float_number);
    add(string_properties, property_type::string);
    add(bool_properties, property_type::boolean);
    return entries;
}

std::vector<property_type> script_object::types_of(const std::string &name)
{
    // One lock spans the four lookups, so the answer describes a single moment.
    std::lock_guard guard(tables_mutex_);
    std::vector<property_type> types;
    if (int_properties.contains(name))
        types.push_back(property_type::integer);
    if (float_properties.contains(name))
        types.push_back(property_type::float_number);
    if (string_properties.contains(name))
        types.push_back(property_type::string);
    if (bool_properties.contains(name))
        types.push_back(property_type::boolean);
    return types;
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
    create_in(string_properties, property_type::string, std::move(name), std::move(value));
}
void script_object::create_float_property(std::string name, float value)
{
    create_in(float_properties, property_type::float_number, std::move(name), value);
}
void script_object::create_int_property(std::string name, std::int32_t value)
{
    create_in(int_properties, property_type::integer, std::move(name), value);
}
void script_object::create_bool_property(std::string name, bool value)
{
    create_in(bool_properties, property_type::boolean, std::move(name), value);
}

} // namespace terrainscript
