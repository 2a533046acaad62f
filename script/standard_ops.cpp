/*
 * Implements the built-in commands: selecting, releasing and applying an object, and assigning to
 * its properties. They keep no state between lines beyond their usage text; the selection and the
 * properties mode live in the engine. properties switches that mode on, and the engine then hands
 * each line to set-properties until one starts with end-properties. Assignments and apply reach
 * the object through the registry under the selected name.
 */
#include "script/standard_ops.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/conversions.h"
#include "script/assignment_diagnostics.h"
#include "script/object_manager.h"

namespace terrainscript
{

use_op::use_op()
{
    usage =
        "usage: use \"object-name\"\n\n  use selects an object into the scripting engine, and places a reference-lock "
        "upon it.  The object cannot be deleted as long as it is being used.  Objects must be loaded in order for "
        "use to find them.  You cannot use more than one object at a time.\n\nsee release\n";
}

void use_op::operator()(engine &e, std::string &args)
{
    e.trim_left(args);
    // The first character is taken as the opening quote, whatever it is; with
    // nothing there the name is empty.
    std::string name;
    // Without a closing quote the rest of the line is the name. An empty name is still passed on,
    // so a bare use releases the current object.
    if (!args.empty()) {
        std::size_t close = args.find('"', 1);
        name = close == std::string::npos ? args.substr(1) : args.substr(1, close - 1);
    }
    e.useobject(name);
}

release_op::release_op()
{
    usage = "usage: release\n\n  release removes the reference to the object added in use, and de-selects it.  "
            "release does NOT unload or remove the object from memory.\n\n see use\n";
}

void release_op::operator()(engine &e, std::string &)
{
    e.releaseobject();
}

apply_op::apply_op()
{
    usage = "usage: apply\n\n  After an object has been selected into the engine via use, and usually after some "
            "changes are made to it's properties, objects can be applied.  Applying an object is not guaranteed to do "
            "anything useful, since objects are not required to do anything special with an apply command.  The "
            "default response is to do nothing.  Applying an object typically will cause it to do whatever it was "
            "built to do, e.g. an erosion filter for Morvane can be applied and will run it's erosion modeling "
            "algorithms over the heightfield during application.  A paintbrush could be applied to draw onto a "
            "bitmap.  Applying is very context-sensitive.\n";
}

void apply_op::operator()(engine &e, std::string &)
{
    // Looks the object up by name instead of using the engine's pointer. After a failed use the
    // name carries the "bad object:" marker, and selection_problem turns that into the
    // explanation.
    script_object *o = objectmgr()->findobject(e.current_object());
    if (!o) {
        e.printf("engine::apply: could not apply because no object is selected.\n");
        e.diagnose(true, "apply: %s", e.selection_problem().c_str());
        return;
    }
    o->apply();
}

void properties_op::operator()(engine &e, std::string &)
{
    // Takes effect from the next line; anything after the keyword on this one is ignored.
    e.properties_mode = true;
}

void end_properties_op::operator()(engine &e, std::string &)
{
    e.properties_mode = false;
}

namespace
{

// strtol as where long has 32 bits: out-of-range values saturate.
std::int32_t parse_int(const std::string &text)
{
    // strtoll reads the leading digits and gives 0 where there are none. The wider type lets the
    // limits be tested before narrowing: 3000000000 becomes 2147483647.
    long long v = std::strtoll(text.c_str(), nullptr, 10);
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return static_cast<std::int32_t>(v);
}

float parse_float(const std::string &text)
{
    return platform::narrow_to_float(std::strtod(text.c_str(), nullptr));
}

} // namespace

// Serves both set and the lines of a properties block. The value's form alone chooses the type,
// and the property must already exist under it: 6 does not reach a property that is only a float,
// while 6.0 does.
void set_properties_op::operator()(engine &e, std::string &args)
{
    e.trim_left(args);
    // An empty line in a block is no assignment, and no mistake either.
    if (args.empty()) {
        // The mode tells a blank line inside a block from a set with nothing after it.
        if (!e.properties_mode)
            e.diagnose(true, "set: write the assignment after set: set \"NAME\" = value");
        return;
    }
    if (args[0] != '"') {
        diagnose_unquoted_name(e, args);
        return;
    }
    std::string name;
    std::size_t close = args.find('"', 1);
    if (close == std::string::npos) {
        name = args.substr(1);
    } else {
        name = args.substr(1, close - 1);
        // Removing the quoted name first keeps an equals sign inside it from being taken as the
        // assignment: "a=b" = 5 sets a=b to 5.
        args.erase(0, close + 1);
    }
    std::size_t equals = args.find('=');
    if (equals == std::string::npos) {
        diagnose_missing_equals(e, name);
        return;
    }
    args.erase(0, equals + 1);
    e.trim_left(args);

    objectmanager &m = *objectmgr();
    // With nothing selected this is empty or the marked name from a failed use; the lookup then
    // normally misses and the setter answers no_such_object.
    const std::string &object = e.current_object();
    property_type written;
    int result;
    // The order of the tests matters. Quotes come first, so "3.5" in quotes stays a string, and
    // yes and no are matched as prefixes before the search for a point. What is left is an integer
    // unless it has a point, so 1e5 is read as the integer 1.
    if (!args.empty() && args[0] == '"') {
        std::size_t end = args.find('"', 1);
        written = property_type::string;
        result =
            m.set_string_property(object, name, end == std::string::npos ? args.substr(1) : args.substr(1, end - 1));
    } else if (args.compare(0, 3, "yes") == 0) {
        written = property_type::boolean;
        result = m.set_bool_property(object, name, true);
    } else if (args.compare(0, 2, "no") == 0) {
        written = property_type::boolean;
        result = m.set_bool_property(object, name, false);
    } else if (args.find('.') == std::string::npos) {
        written = property_type::integer;
        result = m.set_int_property(object, name, parse_int(args));
    } else {
        written = property_type::float_number;
        result = m.set_float_property(object, name, parse_float(args));
    }
    // Not looked at by the engine: told only to the diagnostics.
    diagnose_write(e, name, written, args, result);
}

std::vector<std::pair<std::string, engine_functor_op *>> make_standard_ops()
{
    // Static, because the engine keeps these raw pointers for as long as it lives. The names set
    // and set-properties get separate instances of the same class.
    static use_op use;
    static properties_op properties;
    static set_properties_op set_properties;
    static end_properties_op end_properties;
    static release_op release;
    static apply_op apply;
    static set_properties_op set;
    return {
        {"use", &use},
        {"properties", &properties},
        {"set-properties", &set_properties},
        {"end-properties", &end_properties},
        {"release", &release},
        {"apply", &apply},
        {"set", &set},
    };
}

} // namespace terrainscript
