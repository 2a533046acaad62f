#pragma once

#include <atomic>
#include <map>
#include <string>

#include "platform/locker.h"
#include "script/diagnostics.h"
#include "script/script_object.h"

namespace terrainscript
{

class engine;

// Base of every command. A command that wants the next line sets the engine's
// input_receiver to itself and then capture_input.
class engine_functor_op
{
  public:
    virtual ~engine_functor_op() = default;
    virtual void inputReceived(engine &e, std::string &line);
    virtual void operator()(engine &e, std::string &args);

    std::string usage;
};

// Result codes of execute.
inline constexpr int line_handled = 0;
inline constexpr int unregistered_keyword = 4;

// The terrainscript interpreter: one line at a time under its recursive lock.
class engine
{
  public:
    engine();
    engine(const engine &) = delete;
    engine &operator=(const engine &) = delete;

    // Atomic because the console reads them without the lock.
    std::atomic<bool> properties_mode{false};
    std::atomic<bool> capture_input{false};
    engine_functor_op *input_receiver = nullptr;
    std::map<std::string, engine_functor_op *> ops;
    platform::locker lock;
    std::string object_name;
    script_object *object = nullptr;
    std::string output;

    int execute(std::string line);
    void register_op(std::string keyword, engine_functor_op *op);
    std::string getkeyword(std::string &line);
    void trim_left(std::string &s);
    void printf(const char *format, ...) __attribute__((format(printf, 2, 3)));
    int useobject(std::string name);
    int releaseobject();
    std::string &current_object() { return object_name; }

    // Where diagnostics go; null drops them. Takes the lock.
    void set_diagnostics(diagnostic_listener *listener);
    // Tells the listener, if any, what the line got wrong; prints nothing.
    void diagnose(bool failure, const char *format, ...) __attribute__((format(printf, 3, 4)));
    // The selected object's name, or why there is none, for a diagnostic.
    std::string selection_problem() const;

  private:
    engine_functor_op *find_op(const std::string &keyword) const;
    int help(std::string topic);
    std::string nearest_keyword(const std::string &typed) const;

    std::atomic<diagnostic_listener *> diagnostics_{nullptr};
};

extern engine _eng_;
engine *scriptengine();

} // namespace terrainscript
