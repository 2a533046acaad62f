/*
 * Builds the listing as text first and prints it afterwards, line by line. Without an argument the
 * text comes from the registry's keys; with a name it comes from the object's property list, to
 * which an optional callback adds ranges. The builders do no printing, so other callers can use
 * the same text.
 */
#include "script/list_op.h"

#include <algorithm>

#include "script/object_manager.h"

namespace terrainscript
{

namespace
{

const char *const list_usage =
    "usage: list\n       list \"object-name\"\n\n  list names every object that use can select, one a line.  With an "
    "object's name it shows each of the object's properties as the assignment that sets its current value, then its "
    "type, its default and the range it is meant for.\n";

// The engine prints at most 1023 characters at a time: a line each.
void print_lines(engine &e, const std::string &text)
{
    // Without a final newline, npos is cut to the last index, so "ab\ncd" prints as "ab\n" and
    // then "cd". The loop condition keeps size() - 1 from wrapping on empty text.
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = std::min(text.find('\n', start), text.size() - 1) + 1;
        e.printf("%s", text.substr(start, end - start).c_str());
        start = end;
    }
}

} // namespace

list_op::list_op(range_source ranges) : ranges(std::move(ranges))
{
    usage = list_usage;
}

std::string list_op::registry_text()
{
    std::string text;
    for (const auto &entry : objectmgr()->objects)
        text += entry.first + "\n";
    return text;
}

// An empty result means an unknown name, because a registered object gives at least its heading
// line; operator() relies on this.
std::string list_op::object_text(const std::string &name) const
{
    script_object *o = objectmgr()->findobject(name);
    if (!o)
        return {};
    const std::vector<property_entry> entries = o->property_list();
    std::vector<std::string> assignments;
    std::size_t width = 0;
    // A first pass finds the widest assignment so that the second can align the types. With widths
    // 7 and 10, the shorter is followed by 10 - 7 + 2 = 5 spaces and the longer by 2.
    for (const property_entry &p : entries) {
        assignments.push_back("\"" + p.name + "\" = " + p.value);
        width = std::max(width, assignments.back().size());
    }
    std::string text = name + (entries.empty() ? ": no properties\n" : ":\n");
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const property_entry &p = entries[i];
        std::string line = "  " + assignments[i] + std::string(width - assignments[i].size() + 2, ' ') +
                           type_name(p.type) + ", default " + p.default_value;
        // The callback is tested first because calling an empty std::function throws.
        if (const std::string range = ranges ? ranges(name, p.name) : std::string(); !range.empty())
            line += ", " + range;
        text += line + "\n";
    }
    return text;
}

void list_op::operator()(engine &e, std::string &args)
{
    e.trim_left(args);
    if (args.empty()) {
        print_lines(e, registry_text());
        return;
    }
    // The name in quotes, as use takes it; unquoted, the first word.
    const bool quoted = args[0] == '"';
    const std::size_t end = quoted ? args.find('"', 1) : args.find_first_of(" \n\t\r");
    // Subtracting quoted turns the closing position into a length: in "my hill" with its quotes,
    // the close is at 8, so 7 characters are taken from 1. Without a closing quote the rest of the
    // line is the name.
    std::string name = args.substr(quoted ? 1 : 0, end == std::string::npos ? std::string::npos : end - quoted);
    name.erase(name.find_last_not_of(" \n\t\r") + 1);
    const std::string text = object_text(name);
    if (text.empty()) {
        e.diagnose(true, "list: no object is called \"%s\"; list alone names them", name.c_str());
        return;
    }
    print_lines(e, text);
}

} // namespace terrainscript
