#pragma once

#include <atomic>
#include <cstdint>

#include "view/console_port.h"
#include "view/ticket_gate.h"

namespace v_gui
{

// Tool runs started from the view that have not finished, waiting or running.
extern std::atomic<std::int32_t> num_waiting_jobs;
// Admits one view-started run at a time, in the order they were started.
extern ticket_gate dispatch_gate;

struct dispatch_ticket {
    std::int32_t number; // pending runs including this one
    std::uint64_t turn;  // place in the gate's queue
};

// The first half of a double click's run, on the GUI thread: counts the run,
// announces it in the console and queues it at the gate in click order.
dispatch_ticket announce_dispatch(console_port *console);

// The run itself, on its own thread: "apply" behind the gate, then "done".
std::int32_t apply_dispatch(dispatch_ticket ticket, console_port *console);

// Any thread: every run started so far and not yet past the gate skips its
// "apply" and only says "done", so thousands of queued runs end at once.
// Runs started afterwards apply as usual.
void skip_queued_dispatches();

} // namespace v_gui
