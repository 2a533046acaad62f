#include "view/dispatch.h"

#include <initializer_list>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/thread.h"
#include "script/engine.h"

namespace v_gui
{

namespace
{

// Appended piece by piece: GCC 12 at -O3 sees a false overlap in a chain of
// operator+ on temporaries.
std::string joined(std::initializer_list<std::string_view> pieces)
{
    std::string text;
    for (const std::string_view piece : pieces)
        text += piece;
    return text;
}

// Tickets below it were drawn before the last skip_queued_dispatches.
std::atomic<std::uint64_t> skipped_below{0};

} // namespace

std::atomic<std::int32_t> num_waiting_jobs{0};
ticket_gate dispatch_gate;

dispatch_ticket announce_dispatch(console_port *console)
{
    const std::int32_t prev = platform::atomic_add(num_waiting_jobs, 1);
    const std::int32_t number = prev + 1;
    if (console)
        console->holdDisplay(joined({"[", std::to_string(number), "]-(", std::to_string(prev), ") started\n"}));
    return {number, dispatch_gate.draw()};
}

std::int32_t apply_dispatch(dispatch_ticket ticket, console_port *console)
{
    dispatch_gate.enter(ticket.turn);
    {
        // Checked under the execution lock: a run that waits for the engine is
        // still skipped.
        terrainscript::engine &engine = *terrainscript::scriptengine();
        std::lock_guard execution(engine.lock);
        if (ticket.turn >= skipped_below.load())
            engine.execute("apply");
    }
    if (console)
        console->releaseDisplay(joined({"[", std::to_string(ticket.number), "] done\n"}));
    platform::atomic_add(num_waiting_jobs, -1);
    dispatch_gate.leave();
    return 0;
}

void skip_queued_dispatches()
{
    const std::uint64_t drawn = dispatch_gate.drawn();
    std::uint64_t seen = skipped_below.load();
    while (seen < drawn && !skipped_below.compare_exchange_weak(seen, drawn))
        ;
}

} // namespace v_gui
