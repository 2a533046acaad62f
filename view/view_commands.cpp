/*
 * Implements two script commands that act on the view: one asks for a point, the other redraws. A
 * point request is parsed, queued and armed, and the engine then passes its next input line to
 * inputReceived, which writes the coordinates through a properties block. cancelRequest is the
 * other way out and drops the request without writing. Both exits switch capture off, disarm the
 * view and tell waiting_changed before they look at the queue. The queue has its own mutex, which
 * is released before the engine or the view is called.
 */
#include "view/view_commands.h"

#include <utility>

namespace v_gui
{

namespace
{

const char *const getmousepoint_usage =
    "usage: getmousepoint \"x-variable\", \"y-variable\"\n\n  getmousepoint interfaces directly with the bitmap editor "
    "view to allow you to retrieve (x,y) coordinates via mouse or keyboard console.  This command then translates "
    "the text into a properties block that sets the values of the x and y variables.  Remember that the object that "
    "owns the properties you wish to set must be \"used\" before you run this command.  Also, the properties MUST be "
    "of type float.\n";

const char *const refreshbmpview_usage =
    "usage: refreshbmpview\n\n  This command refreshes the ENTIRE landscape bitmap. "
    " Use this after a tool that has modified the entire height map finishes.\n";

const char *const x_syntax_error =
    "(x variable syntax error) operands for getmousepoint must be surrounded by quotes: getmousepoint \"variable name "
    "x\", \"variable name y\"\n";
const char *const y_syntax_error =
    "(y variable syntax error) operands for getmousepoint must be surrounded by quotes: getmousepoint \"variable name "
    "x\", \"variable name y\"\n";

// The operand at the front of s, from its opening quotation mark up to and
// including the next one; empty when no closing mark follows.
std::string quoted_operand(const std::string &s)
{
    // The search starts at 1 to skip the opening mark, which the caller has already checked. For
    // "a", "b" the second mark is at index 2, and the first three characters are returned, marks
    // included.
    const std::string::size_type close = s.find('"', 1);
    return close == std::string::npos ? std::string() : s.substr(0, close + 1);
}

// The properties block reads a value without "." as an integer.
void make_float_text(std::string &text)
{
    if (text.find('.') == std::string::npos)
        text += ".0";
}

} // namespace

// The view is borrowed and used without a null test, so it must exist and outlive the command.
getmousepoint_op::getmousepoint_op(point_capture_target *view) : view(view)
{
    usage = getmousepoint_usage;
}

void getmousepoint_op::operator()(terrainscript::engine &e, std::string &args)
{
    std::string &s = args;
    e.trim_left(s);
    if (s.empty() || s.front() != '"') {
        e.printf("%s", x_syntax_error);
        return;
    }
    std::string x_var = quoted_operand(s);
    s.erase(0, x_var.size());
    e.trim_left(s);
    // The comma is optional: two quoted names with just a space between them are accepted too.
    if (!s.empty() && s.front() == ',') {
        s.erase(0, 1);
        e.trim_left(s);
    }
    if (s.empty() || s.front() != '"') {
        e.printf("%s", y_syntax_error);
        return;
    }
    std::string y_var = quoted_operand(s);
    {
        std::lock_guard guard(pending_mutex_);
        // Queued before capture is switched on, so that a line arriving as input finds its
        // request.
        pending.push({std::move(x_var), std::move(y_var)});
    }
    view->arm_point_capture(capture_point);
    e.printf("Enter (X,Y) coordinate: ");
    e.input_receiver = this;
    e.capture_input = true;
    if (waiting_changed)
        waiting_changed(true);
}

void getmousepoint_op::inputReceived(terrainscript::engine &e, std::string &line)
{
    // Switched off before the block below is executed, so those lines are not meant as an answer
    // and end_point_request finds nothing to end meanwhile.
    e.capture_input = false;
    view->disarm_point_capture();
    if (waiting_changed)
        waiting_changed(false);

    const std::string::size_type comma = line.find(',');
    std::string x_text = comma == std::string::npos ? line : line.substr(0, comma);
    std::string y_text = comma == std::string::npos ? line : line.substr(comma + 1);
    make_float_text(x_text);
    make_float_text(y_text);

    var_pair request;
    {
        std::lock_guard guard(pending_mutex_);
        // Only a request that was queued sets this command as the receiver;
        // without one there is nothing to complete.
        if (pending.empty())
            return;
        // Copied so that the mutex need not be held while the engine executes the block.
        request = pending.front();
    }
    // The assignments count as property values only between these two commands, so the four lines
    // must run in this order.
    e.execute("properties");
    e.execute(request.x_var + " = " + x_text);
    e.execute(request.y_var + " = " + y_text);
    e.execute("end-properties");
    std::lock_guard guard(pending_mutex_);
    // Removed last, so the request stays at the front of the queue until its block has run.
    pending.pop();
}

void getmousepoint_op::cancelRequest(terrainscript::engine &e)
{
    e.capture_input = false;
    view->disarm_point_capture();
    if (waiting_changed)
        waiting_changed(false);
    var_pair request;
    {
        std::lock_guard guard(pending_mutex_);
        if (pending.empty())
            return;
        // Read and removed under one lock, since no script lines have to run in between as they do
        // for a completed request.
        request = pending.front();
        pending.pop();
    }
    e.diagnose(false, "getmousepoint: no point taken; %s and %s keep their values", request.x_var.c_str(),
               request.y_var.c_str());
}

bool end_point_request(terrainscript::engine &e)
{
    // The cast gives null for no receiver or one of another type. The receiver alone does not
    // prove that a request is waiting, because completing or cancelling one leaves it set;
    // capture_input tells the two apart.
    auto *request = dynamic_cast<getmousepoint_op *>(e.input_receiver);
    if (!e.capture_input || !request)
        return false;
    request->cancelRequest(e);
    return true;
}

refreshbmpview_op::refreshbmpview_op(point_capture_target *view) : view(view)
{
    usage = refreshbmpview_usage;
}

void refreshbmpview_op::operator()(terrainscript::engine &, std::string &)
{
    view->refresh_view();
}

} // namespace v_gui
