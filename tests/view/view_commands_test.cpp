/*
 * Drives the view's script commands line by line and checks what they print, echo and change. A
 * getmousepoint line arms a request, seen both in view.point_capture and in the engine's
 * capture_input; the next line, whatever it holds, is taken as coordinates and turned into a
 * properties block for the tool in use. A tool must therefore be chosen with "use" before the
 * request is made. Since take_out and take_err hand over the text gathered so far, tests call them
 * first to drop output from the setup. The refreshbmpview tests count refreshes and check the help
 * texts.
 */
#include <string>
#include <vector>

#include "support/view_session.h"

namespace
{

// There is no line feed at the end: the coordinates are typed on the same line as the prompt.
const std::string prompt = "Enter (X,Y) coordinate: ";
const std::string x_syntax_error = "(x variable syntax error) operands for getmousepoint must be surrounded by quotes: "
                                   "getmousepoint \"variable name x\", \"variable name y\"\n";
const std::string y_syntax_error = "(y variable syntax error) operands for getmousepoint must be surrounded by quotes: "
                                   "getmousepoint \"variable name x\", \"variable name y\"\n";

using getmousepoint_test = view_session;

TEST_F(getmousepoint_test, TypedCoordinatesCompleteTheRequestThroughAPropertiesBlock)
{
    run("use \"ridge-erode\"\n");
    // Drops whatever "use" wrote, so that the exact comparisons below see only the request's own
    // text.
    take_out();
    take_err();

    EXPECT_EQ(run("getmousepoint \"start-x\", \"start-y\"\n"), 0);
    EXPECT_EQ(take_out(), prompt);
    // The view and the engine each keep a flag for the waiting request; both must be set here and
    // both cleared once the coordinates arrive.
    EXPECT_TRUE(view.point_capture);
    EXPECT_EQ(view.capture_kind, v_gui::capture_point);
    EXPECT_TRUE(engine().capture_input);

    EXPECT_EQ(run("40,50\n"), 0);
    EXPECT_EQ(float_property("ridge-erode", "start-x"), 40.0f);
    EXPECT_EQ(float_property("ridge-erode", "start-y"), 50.0f);
    EXPECT_FALSE(view.point_capture);
    // Because the kind outlives the request, only point_capture tells whether one is still
    // waiting.
    EXPECT_EQ(view.capture_kind, v_gui::capture_point) << "the kind keeps its value";
    EXPECT_FALSE(engine().capture_input);
    EXPECT_FALSE(engine().properties_mode);
    EXPECT_EQ(take_out(), "");
    // The y text keeps the line feed; ".0" goes after it and the block reads the number at its start.
    EXPECT_EQ(take_err(), "ts_exec: getmousepoint(  \"start-x\", \"start-y\"\n )\n"
                          "ts_exec: properties(  )\n"
                          "ts_query: \"start-x\" = 40.0\n"
                          "ts_query: \"start-y\" = 50\n.0\n");
}

TEST_F(getmousepoint_test, ReceivedLinesAreReadAsFloats)
{
    struct row {
        const char *request;
        const char *received;
        float x, y;
    };
    // A line without a comma, such as "9", supplies both values, and text that is no number reads
    // as 0. Between the operands the comma is optional, and anything after the second one is
    // ignored.
    const row rows[] = {
        {"getmousepoint \"start-x\", \"start-y\"", "7.5,8", 7.5f, 8.0f},
        {"getmousepoint \"start-x\", \"start-y\"", "12.000000,30.000000\n", 12.0f, 30.0f},
        {"getmousepoint \"start-x\", \"start-y\"", "9\n", 9.0f, 9.0f},
        {"getmousepoint \"start-x\", \"start-y\"", "  -3 , 4 ", -3.0f, 4.0f},
        {"getmousepoint \"start-x\", \"start-y\"", "left,6", 0.0f, 6.0f},
        {"getmousepoint \"start-x\" \"start-y\"", "1,2", 1.0f, 2.0f},
        {"getmousepoint   \"start-x\"  ,  \"start-y\"", "3,4", 3.0f, 4.0f},
        {"getmousepoint \"start-x\", \"start-y\" and more \"end-x\"", "5,6", 5.0f, 6.0f},
        {"getmousepoint \"end-y\",\"end-x\"", "11,12", 101.0f, 102.0f},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.request + std::string(" then ") + r.received);
        // Both properties are reset for each row to values no received line contains, so a
        // leftover from the row before cannot pass. The last row names end-y and end-x, which is
        // why start-x and start-y keep 101 and 102 there.
        run("use \"ridge-deposit\"");
        run("set \"start-x\" = 101.0");
        run("set \"start-y\" = 102.0");
        run(r.request);
        run(r.received);
        EXPECT_FALSE(engine().capture_input);
        EXPECT_EQ(float_property("ridge-deposit", "start-x"), r.x);
        EXPECT_EQ(float_property("ridge-deposit", "start-y"), r.y);
    }
}

TEST_F(getmousepoint_test, UnquotedOperandsAreRefusedWithoutArming)
{
    struct row {
        const char *line;
        // A reference is enough here, since the messages are constants that outlive the table.
        const std::string &message;
    };
    // The x operand is checked first: a bare getmousepoint lacks both but reports only x.
    const row rows[] = {
        {"getmousepoint start-x, \"start-y\"", x_syntax_error},
        {"getmousepoint", x_syntax_error},
        {"getmousepoint \"start-x\", start-y", y_syntax_error},
        {"getmousepoint \"start-x\",", y_syntax_error},
    };
    run("use \"cf-peak-builder\"");
    for (const row &r : rows) {
        SCOPED_TRACE(r.line);
        take_out();
        // A refusal shows only in the printed message; the return value is 0, the same as for an
        // accepted request.
        EXPECT_EQ(run(r.line), 0);
        EXPECT_EQ(take_out(), r.message);
        EXPECT_FALSE(view.point_capture);
        EXPECT_FALSE(engine().capture_input);
        // Nothing waits, so coordinates are an ordinary (unregistered) line.
        EXPECT_EQ(run("40,50"), 4);
        // 100 is the value the tool had before, so the refused request and the stray coordinates
        // changed nothing.
        EXPECT_EQ(float_property("cf-peak-builder", "start-x"), 100.0f);
    }
}

TEST_F(getmousepoint_test, AnUnclosedOperandIsQueuedEmptyAndSetsNothing)
{
    run("use \"cf-peak-builder\"");
    take_out();
    // Without its closing quote the operand is not refused as a syntax error; the request is armed
    // with both names empty.
    run("getmousepoint \"start-x");
    EXPECT_EQ(take_out(), prompt);
    EXPECT_TRUE(view.point_capture);
    take_err();
    run("1,2");
    EXPECT_FALSE(view.point_capture);
    // Both assignments have nothing before the equals sign, so the block runs but matches no
    // property, and the two values stay at 100.
    EXPECT_EQ(take_err(), "ts_exec: properties(  )\nts_query: = 1.0\nts_query: = 2.0\n");
    EXPECT_EQ(float_property("cf-peak-builder", "start-x"), 100.0f);
    EXPECT_EQ(float_property("cf-peak-builder", "start-y"), 100.0f);
}

TEST_F(getmousepoint_test, AnyLineCompletesTheRequestEvenHelp)
{
    run("use \"cf-peak-builder\"");
    run("getmousepoint \"start-x\", \"start-y\"");
    take_out();
    // While a request waits, even a command name counts as data. "help" prints nothing and is read
    // as the number 0, which is how start-x moves from 100 to 0.
    EXPECT_EQ(run("help"), 0);
    EXPECT_EQ(take_out(), "");
    EXPECT_FALSE(engine().capture_input);
    EXPECT_EQ(float_property("cf-peak-builder", "start-x"), 0.0f);
}

using refreshbmpview_test = view_session;

TEST_F(refreshbmpview_test, RefreshesTheViewWhateverFollows)
{
    EXPECT_EQ(run("refreshbmpview\n"), 0);
    EXPECT_EQ(run("refreshbmpview now please"), 0);
    // One refresh for each of the two lines, so the extra words neither block the command nor
    // repeat it.
    EXPECT_EQ(view.refreshes, 2);
    EXPECT_EQ(take_out(), "");
}

TEST_F(refreshbmpview_test, BothCommandsAnswerHelp)
{
    run("help refreshbmpview");
    EXPECT_EQ(take_out(),
              "usage: refreshbmpview\n\n  This command refreshes the ENTIRE landscape bitmap.  Use this after a "
              "tool that has modified the entire height map finishes.\n");
    // "?" works as a short form of help. Had the command itself run, its prompt or a syntax error
    // would show up in this output.
    run("? getmousepoint");
    EXPECT_EQ(
        take_out(),
        "usage: getmousepoint \"x-variable\", \"y-variable\"\n\n  getmousepoint interfaces directly with the bitmap "
        "editor view to allow you to retrieve (x,y) coordinates via mouse or keyboard console.  This command then "
        "translates the text into a properties block that sets the values of the x and y variables.  Remember "
        "that the object that owns the properties you wish to set must be \"used\" before you run this command.  "
        "Also, the properties MUST be of type float.\n");
}

} // namespace
