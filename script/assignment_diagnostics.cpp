/*
 * Words the messages for property assignments that went wrong and sends them to the engine's
 * diagnostics. The three entry points follow the stages of an assignment: the quoted name, the
 * "=", and the write, whose result code decides what is said. For a value of the wrong type the
 * text is parsed again, so that the message can show it as the property wants it. The first
 * argument of diagnose tells a failure from a warning.
 */
#include "script/assignment_diagnostics.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "script/literal.h"
#include "script/object_manager.h"

namespace terrainscript
{

namespace
{

constexpr const char *whitespace = " \n\t\r";

std::string trimmed(const std::string &text)
{
    // For " 12\n" start is 1 and the last kept character is at 2, which leaves "12". Text of
    // nothing but whitespace has to return early, since substr throws on npos.
    const std::size_t start = text.find_first_not_of(whitespace);
    if (start == std::string::npos)
        return {};
    return text.substr(start, text.find_last_not_of(whitespace) - start + 1);
}

// The object an assignment writes, or "set" when none is selected.
std::string subject(engine &e)
{
    return objectmgr()->findobject(e.current_object()) ? e.current_object() : "set";
}

// The whole text as a number of the type, if it is one.
bool whole_float(const std::string &text, float &out)
{
    const std::string t = trimmed(text);
    char *end = nullptr;
    const double v = std::strtod(t.c_str(), &end);
    // strtod stops at the first character it can't use, so "1.5x" leaves end at the "x" and is
    // refused. Empty text would end on the terminator too and needs its own test. "inf" and "nan"
    // pass, which is why advice asks for a finite value.
    if (t.empty() || *end != '\0')
        return false;
    out = float(v);
    return true;
}

bool whole_int(const std::string &text, std::int32_t &out)
{
    const std::string t = trimmed(text);
    char *end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would
    // refuse a good number. The range test is still needed: 3000000000 fits a long long but not an
    // int32.
    errno = 0;
    const long long v = std::strtoll(t.c_str(), &end, 10);
    if (t.empty() || *end != '\0' || errno == ERANGE || v < INT_MIN || v > INT_MAX)
        return false;
    out = std::int32_t(v);
    return true;
}

// The value as the property's type wants it written, from what was written.
std::string advice(property_type wanted, property_type written, const std::string &value)
{
    const std::string shown = trimmed(value);
    // A string's content, without its quotes.
    const std::string content =
        written == property_type::string && shown.size() >= 2 ? shown.substr(1, shown.size() - 2) : shown;
    switch (wanted) {
    case property_type::float_number: {
        float v;
        if (written != property_type::boolean && whole_float(content, v) && std::isfinite(v))
            return "write " + literal(v);
        return "write a number with a point, such as 1.0";
    }
    case property_type::integer: {
        std::int32_t i;
        float f;
        if (written != property_type::boolean && whole_int(content, i))
            return "write " + literal(i);
        // Turns 2.0 into the integer 2, while 2.5 fails the trunc test and gets the general
        // advice. The bound comes before the cast because a float outside the int32 range has no
        // defined conversion; it also stops infinity, which equals its own trunc.
        if (written != property_type::boolean && whole_float(content, f) && f == std::trunc(f) &&
            std::fabs(f) < 2147483648.0f)
            return "write " + literal(std::int32_t(f));
        return "write a whole number, without a point or quotes";
    }
    case property_type::string:
        return "write it in double quotes: " + literal(content);
    case property_type::boolean:
        return "write yes or no";
    }
    return {};
}

// When nothing converts, end is put back to the start of the text, even after leading spaces. So
// "abc" is reported, but "12abc" is not, as its 12 was read.
bool reads_no_digits(property_type written, const std::string &value)
{
    char *end = nullptr;
    if (written == property_type::integer)
        std::strtoll(value.c_str(), &end, 10);
    else if (written == property_type::float_number)
        std::strtod(value.c_str(), &end);
    else
        return false;
    return end == value.c_str();
}

} // namespace

void diagnose_unquoted_name(engine &e, const std::string &line)
{
    std::string text = line;
    std::string keyword;
    if (e.properties_mode) {
        // A block's line with "set" in front, as a single assignment is written.
        std::string rest = text;
        // Works on a copy, as text must stay whole for the general message below. What is left in
        // rest is shown as the line to write.
        keyword = e.getkeyword(rest);
        if (keyword == "set" || keyword == "set-properties") {
            e.diagnose(true, "%s: inside properties ... end-properties, write %s without %s", subject(e).c_str(),
                       trimmed(rest).c_str(), keyword.c_str());
            return;
        }
    }
    // Splits at the first "=", so the value may hold others. Outside a block, width = 5 is
    // answered with set "width" = 5; with no "=" at all, the word value takes the place of the
    // missing one.
    const std::size_t equals = text.find('=');
    const std::string name = trimmed(text.substr(0, equals));
    const std::string value = equals == std::string::npos ? std::string("value") : trimmed(text.substr(equals + 1));
    e.diagnose(true, "%s: the property's name goes in double quotes: %s\"%s\" = %s", subject(e).c_str(),
               e.properties_mode ? "" : "set ", name.c_str(), value.c_str());
}

void diagnose_missing_equals(engine &e, const std::string &property)
{
    e.diagnose(true, "%s: no \"=\" after \"%s\"", subject(e).c_str(), property.c_str());
}

void diagnose_write(engine &e, const std::string &property, property_type written, const std::string &value, int result)
{
    const std::string &object = e.current_object();
    // This case has to leave first: the code further down uses the object found under the current
    // name.
    if (result == no_such_object) {
        e.diagnose(true, "set \"%s\": %s", property.c_str(), e.selection_problem().c_str());
        return;
    }
    if (result == property_done) {
        // The write went through, so this is a warning, and a script run by session::execute goes
        // on after it.
        if (reads_no_digits(written, value))
            e.diagnose(false, "%s: \"%s\" = %s is not a number; it was set to 0", object.c_str(), property.c_str(),
                       trimmed(value).c_str());
        return;
    }
    script_object *o = objectmgr()->findobject(object);
    const std::vector<property_type> types = o->types_of(property);
    // The property exists but not in the written type. The first of its types is the one named and
    // the one the advice is made for.
    if (!types.empty()) {
        e.diagnose(true, "%s has no %s property \"%s\"; it is %s %s: %s", object.c_str(), type_name(written),
                   property.c_str(), types.front() == property_type::integer ? "an" : "a", type_name(types.front()),
                   advice(types.front(), written, value).c_str());
        return;
    }
    // No type at all means the name is unknown, so the closest of the object's own property names
    // is offered, or the list command when none is near.
    std::vector<std::string> names;
    for (const property_entry &p : o->property_list())
        names.push_back(p.name);
    const std::string near = nearest_name(property, names);
    const std::string hint =
        near.empty() ? "list \"" + object + "\" shows its properties" : "did you mean \"" + near + "\"?";
    e.diagnose(true, "%s has no property \"%s\"; %s", object.c_str(), property.c_str(), hint.c_str());
}

} // namespace terrainscript
