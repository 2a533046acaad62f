/*
 * Replaces registered commands with wrappers that run a check on the arguments first, and puts the
 * commands back on destruction. A wrapper refers to the command it found in the engine's table, so
 * that command must outlive the guards; guarding a keyword twice wraps the first wrapper.
 */
#include "command_guards.h"

#include <mutex>
#include <stdexcept>

class command_guards::guard_op : public terrainscript::engine_functor_op
{
  public:
    guard_op(std::string keyword, engine_functor_op &command, check first)
        : keyword(std::move(keyword)), command(command), first_(std::move(first))
    {
        usage = command.usage;
    }

    void operator()(terrainscript::engine &e, std::string &args) override
    {
        if (const std::optional<std::string> reason = first_(args))
            e.printf("fuzz harness: %s refused: %s\n", keyword.c_str(), reason->c_str());
        else
            command(e, args);
    }

    const std::string keyword;
    engine_functor_op &command;

  private:
    check first_;
};

command_guards::command_guards() = default;

command_guards::~command_guards()
{
    terrainscript::engine &e = *terrainscript::scriptengine();
    std::lock_guard guard(e.lock);
    // Newest first: a command guarded twice gets its own back last.
    for (auto g = guards_.rbegin(); g != guards_.rend(); ++g)
        e.ops[(*g)->keyword] = &(*g)->command;
}

void command_guards::guard(const std::string &keyword, check first)
{
    terrainscript::engine &e = *terrainscript::scriptengine();
    const auto found = e.ops.find(keyword);
    if (found == e.ops.end())
        throw std::logic_error("no command \"" + keyword + "\" to guard");
    // The engine is handed a bare pointer; guards_ owns the wrapper, which is freed only after the
    // destructor's body has restored the table.
    guards_.push_back(std::make_unique<guard_op>(keyword, *found->second, std::move(first)));
    e.register_op(keyword, guards_.back().get());
}
