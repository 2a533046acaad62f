#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/locker.h"

namespace terrainscript
{

// Result codes of the property calls.
inline constexpr int property_done = 0;
inline constexpr int no_such_object = 1;
inline constexpr int no_such_property = 2;

// The four kinds of property, as a value's form selects them.
enum class property_type { integer, float_number, string, boolean };

// "integer", "float", "string" or "boolean".
const char *type_name(property_type type);

// One property as listing shows it: values written so that they read back
// exactly in an assignment (floats with a point, strings in quotes).
struct property_entry {
    std::string name;
    property_type type;
    std::string value;
    std::string default_value; // the value it was created with
};

// A thing with named, typed properties that reacts when one changes and when
// it is applied. Its name is the key it is registered under.
class script_object
{
  public:
    virtual ~script_object() = default;

    platform::reference_lock lock; // held from "use" to "release"

    virtual int set_string_property(std::string name, std::string value);
    virtual int set_float_property(std::string name, float value);
    virtual int set_int_property(std::string name, std::int32_t value);
    virtual int set_bool_property(std::string name, bool value);
    virtual int get_string_property(std::string name, std::string *out);
    virtual int get_float_property(std::string name, float *out);
    virtual int get_int_property(std::string name, std::int32_t *out);
    virtual int get_bool_property(std::string name, bool *out);
    virtual void create_string_property(std::string name, std::string value);
    virtual void create_float_property(std::string name, float value);
    virtual void create_int_property(std::string name, std::int32_t value);
    virtual void create_bool_property(std::string name, bool value);

    virtual void properties_changed() = 0;
    virtual void apply() {}

    // Every property, by name, each type's table after the other's.
    std::vector<property_entry> property_list();
    // The types under which `name` exists, in the order of property_type.
    std::vector<property_type> types_of(const std::string &name);

  private:
    template <typename Map, typename Value> int set_in(Map &table, const std::string &name, Value value);
    template <typename Map, typename Value> int get_from(const Map &table, const std::string &name, Value *out);
    template <typename Map, typename Value>
    void create_in(Map &table, property_type type, std::string name, Value value);

    // Guards the tables only: the palette reads values on the GUI thread while
    // the script thread writes them. Not held while properties_changed runs.
    std::mutex tables_mutex_;
    std::map<std::string, std::int32_t> int_properties;
    std::map<std::string, float> float_properties;
    std::map<std::string, std::string> string_properties;
    std::map<std::string, bool> bool_properties;
    // The value each property was last created with, as listing writes it.
    std::map<std::pair<property_type, std::string>, std::string> defaults_;
};

} // namespace terrainscript
