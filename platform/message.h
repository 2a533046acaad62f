/*
 * Holds a code plus a map from field names to typed values. The add methods store into one map of
 * variants, and the find methods all go through the find template, which gives a value only when
 * both name and type match.
 */
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>

#include "platform/geometry.h"

namespace platform
{

// A message with a numeric `what` code and named, typed fields.
class message
{
  public:
    explicit message(std::uint32_t what = 0) : what(what) {}

    std::uint32_t what;

    // Adding under a name already in use replaces the old value, even one of another type.
    void add_string(const std::string &name, std::string value) { fields_[name] = std::move(value); }
    void add_float(const std::string &name, float value) { fields_[name] = value; }
    void add_int32(const std::string &name, std::int32_t value) { fields_[name] = value; }
    void add_point(const std::string &name, point value) { fields_[name] = value; }
    // Only the address is kept; the message never frees what it points to.
    void add_pointer(const std::string &name, void *value) { fields_[name] = value; }

    std::optional<std::string> find_string(const std::string &name) const { return find<std::string>(name); }
    std::optional<float> find_float(const std::string &name) const { return find<float>(name); }
    std::optional<std::int32_t> find_int32(const std::string &name) const { return find<std::int32_t>(name); }
    std::optional<point> find_point(const std::string &name) const { return find<point>(name); }
    std::optional<void *> find_pointer(const std::string &name) const { return find<void *>(name); }

  private:
    using field = std::variant<std::string, float, std::int32_t, point, void *>;

    template <typename T> std::optional<T> find(const std::string &name) const
    {
        auto it = fields_.find(name);
        if (it == fields_.end())
            return std::nullopt;
        // A field of another type counts as absent, without conversion: an int32 3 is not found by
        // find_float.
        if (const T *value = std::get_if<T>(&it->second))
            return *value;
        return std::nullopt;
    }

    std::map<std::string, field> fields_;
};

} // namespace platform
