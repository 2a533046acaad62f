/*
 * Takes one script line at a time and decides what it is: input for a command that asked for it,
 * part of a properties block, or a keyword with arguments. Commands are looked up in a map and run
 * under the engine's lock; they call back into the engine to print, diagnose or change the
 * selection. Printed text goes to stdout and collects in output until the next line clears it,
 * while diagnostics go separately to a listener. The selection is a locked object pointer plus a
 * name, and after a failed use the name records what was asked for.
 */
#include "script/engine.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <string_view>
#include <vector>

#include "platform/format.h"
#include "script/object_manager.h"
#include "script/standard_ops.h"

namespace terrainscript
{

namespace
{

constexpr const char *whitespace = " \n\t\r";

} // namespace

// A command that overrides neither does nothing, yet execute still answers line_handled for it.
void engine_functor_op::inputReceived(engine &, std::string &) {}
void engine_functor_op::operator()(engine &, std::string &) {}

engine::engine()
{
    for (auto &[keyword, op] : make_standard_ops())
        ops[keyword] = op;
}

engine *scriptengine()
{
    return &_eng_;
}

void engine::trim_left(std::string &s)
{
    // On blank text the search gives npos, which min turns into the size, so the whole string is
    // erased.
    s.erase(0, std::min(s.find_first_not_of(whitespace), s.size()));
}

std::string engine::getkeyword(std::string &line)
{
    trim_left(line);
    std::size_t end = line.find_first_of(whitespace);
    if (end == std::string::npos)
        end = line.size();
    std::string keyword = line.substr(0, end);
    // The separator stays at the front of the line, so a command has to trim its arguments itself.
    line.erase(0, end);
    return keyword;
}

engine_functor_op *engine::find_op(const std::string &keyword) const
{
    auto it = ops.find(keyword);
    return it == ops.end() ? nullptr : it->second;
}

void engine::register_op(std::string keyword, engine_functor_op *op)
{
    std::lock_guard guard(lock);
    ops[std::move(keyword)] = op;
}

void engine::printf(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = platform::format_1024(format, args);
    va_end(args);
    output += text;
    std::cout.write(text.data(), std::streamsize(text.size()));
}

void engine::set_diagnostics(diagnostic_listener *listener)
{
    std::lock_guard guard(lock);
    diagnostics_ = listener;
}

void engine::diagnose(bool failure, const char *format, ...)
{
    // Loaded once, so that the null test and the call use the same pointer even if set_diagnostics
    // runs in between.
    diagnostic_listener *listener = diagnostics_;
    if (!listener)
        return;
    va_list args;
    va_start(args, format);
    std::string text = platform::format_1024(format, args);
    va_end(args);
    // One line each, whatever the names in it hold.
    std::string line;
    for (char c : text)
        line += c == '\n' ? "\\n" : c == '\r' ? "\\r" : c == '\t' ? "\\t" : std::string(1, c);
    listener->diagnose(line, failure);
}

std::string engine::selection_problem() const
{
    // The marker useobject puts in object_name when it fails: "bad object:hill" is reported here
    // as "hill" being unknown.
    constexpr std::string_view bad = "bad object:";
    if (object_name.starts_with(bad))
        return "no object is selected (\"" + object_name.substr(bad.size()) + "\" is unknown)";
    return "no object is selected; use \"NAME\" first";
}

std::string engine::nearest_keyword(const std::string &typed) const
{
    // execute answers help itself, so it is not in ops and has to be added here to be suggested.
    std::vector<std::string> keywords{"help"};
    for (const auto &entry : ops)
        keywords.push_back(entry.first);
    const std::string near = nearest_name(typed, keywords);
    return near.empty() ? std::string() : "; did you mean \"" + near + "\"?";
}

int engine::help(std::string topic)
{
    trim_left(topic);
    // With a blank topic the search gives npos, and adding 1 wraps to 0, which erases everything.
    topic.erase(topic.find_last_not_of(whitespace) + 1);
    if (engine_functor_op *op = find_op(topic)) {
        printf("%s", op->usage.c_str());
        return line_handled;
    }
    printf("terrainscript::engine: help could not find any command called \"%s\"\n", topic.c_str());
    if (topic.empty())
        diagnose(true, "help: name the command, as in help use");
    else
        diagnose(true, "help: \"%s\" is not a command%s", topic.c_str(), nearest_keyword(topic).c_str());
    return unregistered_keyword;
}

int engine::execute(std::string line)
{
    std::lock_guard guard(lock);
    output.clear();
    trim_left(line);

    // Capture is tested before properties mode, so a waiting command gets even a line that would
    // end a block. The flag is not cleared here: lines keep going to the receiver until other code
    // resets it.
    if (capture_input) {
        if (input_receiver)
            input_receiver->inputReceived(*this, line);
        return line_handled;
    }

    if (properties_mode) {
        // Compares the first 14 characters, the length of the word, so text after it does not keep
        // the block open.
        if (line.compare(0, 14, "end-properties") == 0) {
            if (engine_functor_op *op = find_op("end-properties"))
                (*op)(*this, line);
        } else {
            std::cerr << "ts_query: " << line << "\n";
            if (engine_functor_op *op = find_op("set-properties"))
                (*op)(*this, line);
        }
        return line_handled;
    }

    std::string keyword = getkeyword(line);
    std::cerr << "ts_exec: " << keyword << "( " << line << " )\n";
    if (keyword == "help" || keyword == "?")
        return help(line);
    // Commands return nothing, so line_handled means that one ran, not that it succeeded: use with
    // an unknown name gives it too.
    if (engine_functor_op *op = find_op(keyword)) {
        (*op)(*this, line);
        return line_handled;
    }
    std::cerr << "terrainscript::engine: could not execute command: \"" << keyword
              << "\" because it is not a registered keyword.\n";
    printf("terrainscript::engine: could not execute command: \"%s\" because it is not a registered keyword.\n",
           keyword.c_str());
    // An empty line is answered by the message above alone.
    if (!keyword.empty())
        diagnose(true, "\"%s\" is not a command%s", keyword.c_str(), nearest_keyword(keyword).c_str());
    return unregistered_keyword;
}

int engine::useobject(std::string name)
{
    // The old object is let go before the lookup, so a failed use leaves nothing selected.
    if (object)
        releaseobject();
    object = objectmgr()->findobject(name);
    if (!object) {
        object_name = "bad object:" + name;
        printf("engine::useobject: could not use \"%s\" because it is unknown.\n", name.c_str());
        std::vector<std::string> names;
        for (const auto &entry : objectmgr()->objects)
            names.push_back(entry.first);
        const std::string near = nearest_name(name, names);
        const std::string hint = near.empty() ? "list shows the objects there are" : "did you mean \"" + near + "\"?";
        diagnose(true, "use: no object is called \"%s\"; %s", name.c_str(), hint.c_str());
        return 1;
    }
    object->lock.lock();
    object_name = name;
    printf("Selected \"%s\"\n", name.c_str());
    return 0;
}

int engine::releaseobject()
{
    if (!object) {
        printf("engine::releaseobject: could not release because there is no object selected!\n");
        return 1;
    }
    // Printed before the name is cleared below, since the message needs it.
    printf("Object \"%s\" was released.\n", object_name.c_str());
    object->lock.unlock();
    object = nullptr;
    object_name.clear();
    return 0;
}

// The constructor gets its commands from function-local statics built on that call, so it does not
// rely on another file's globals being set up first.
engine _eng_;

} // namespace terrainscript
