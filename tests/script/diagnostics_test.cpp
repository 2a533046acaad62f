/*
 * Runs script lines through the shared engine with a listener attached and compares, word for
 * word, the hints the engine sends it. The fixture attaches its log once the base fixture has set
 * up and detaches it before the base tears down, and told() empties the log around a script so
 * that one script's hints don't reach the next. Other tests hold the engine's ordinary output
 * against a run without a listener, check what the list command prints, and check the helpers that
 * write a value as a literal and find a near name.
 */
#include <string>
#include <utility>
#include <vector>

#include "engine_fixture.h"
#include "script/diagnostics.h"
#include "script/list_op.h"
#include "script/literal.h"

namespace
{

// Notes every diagnostic the engine tells, "!" in front of a failure's.
class diagnostic_log : public terrainscript::diagnostic_listener
{
  public:
    // The conditional gives a plain C string, and adding the std::string makes the whole a
    // std::string. The text is copied, so the log stays valid after the engine's call has
    // returned.
    void diagnose(const std::string &text, bool failure) override { lines.push_back((failure ? "! " : "") + text); }
    std::vector<std::string> lines;
};

class Diagnostics : public engine_test
{
  protected:
    void SetUp() override
    {
        engine_test::SetUp();
        terrainscript::scriptengine()->set_diagnostics(&log);
    }
    void TearDown() override
    {
        // Detached before the base releases an object that is still selected, so that release
        // isn't logged, and before the log is destroyed with the fixture. The engine outlives the
        // test and would keep the log's address.
        terrainscript::scriptengine()->set_diagnostics(nullptr);
        engine_test::TearDown();
    }

    // Runs the lines and gives what they told the diagnostics; standard
    // output must be what it is without a listener.
    std::vector<std::string> told(const std::vector<std::string> &lines)
    {
        // Drops what a test logged by calling the engine or a command directly, so the result
        // holds this script's diagnostics alone.
        log.lines.clear();
        for (const std::string &line : lines)
            run(line);
        return std::exchange(log.lines, {});
    }

    // The engine holds this member's address from SetUp to TearDown.
    diagnostic_log log;
};

// One script and the exact diagnostics it must give, in the order its lines ran. An empty second
// list means that it must tell nothing.
struct told_row {
    std::vector<std::string> lines;
    std::vector<std::string> diagnostics;
};

TEST_F(Diagnostics, NameTheObjectThePropertyAndTheMistake)
{
    // Where the written value converts, the hint gives it ready to use: 6 for a float becomes 6.0,
    // 5.0 for an integer becomes 5, and a quoted 7 for a float becomes 7.0. Where it doesn't, as
    // with 2.5 for an integer or "high" for a float, the hint describes the form instead.
    const told_row rows[] = {
        // Written with the wrong type: the property's own type, and how to write it.
        {{"use \"alpha\"", "set \"width\" = 6\n"},
         {"! alpha has no integer property \"width\"; it is a float: write 6.0"}},
        {{"use \"alpha\"", "set \"count\" = 5.0"},
         {"! alpha has no float property \"count\"; it is an integer: write 5"}},
        {{"use \"alpha\"", "set \"count\" = 2.5"},
         {"! alpha has no float property \"count\"; it is an integer: write a whole number, without a point or "
          "quotes"}},
        {{"use \"alpha\"", "set \"width\" = \"high\""},
         {"! alpha has no string property \"width\"; it is a float: write a number with a point, such as 1.0"}},
        {{"use \"alpha\"", "set \"width\" = \"7\""},
         {"! alpha has no string property \"width\"; it is a float: write 7.0"}},
        {{"use \"alpha\"", "set \"label\" = 3"},
         {"! alpha has no integer property \"label\"; it is a string: write it in double quotes: \"3\""}},
        {{"use \"alpha\"", "set \"flag\" = 1"},
         {"! alpha has no integer property \"flag\"; it is a boolean: write yes or no"}},
        {{"use \"alpha\"", "set \"width\" = none"},
         {"! alpha has no boolean property \"width\"; it is a float: write a number with a point, such as 1.0"}},
        // Misspelt, and no name like it.
        {{"use \"alpha\"", "set \"widht\" = 6.0"}, {"! alpha has no property \"widht\"; did you mean \"width\"?"}},
        {{"use \"alpha\"", "set \"depth\" = 6.0"},
         {"! alpha has no property \"depth\"; list \"alpha\" shows its properties"}},
        // The name without its quotes, inside and outside a block.
        {{"use \"alpha\"", "set count = 5"}, {"! alpha: the property's name goes in double quotes: set \"count\" = 5"}},
        {{"use \"alpha\"", "properties", "count = 5", "end-properties"},
         {"! alpha: the property's name goes in double quotes: \"count\" = 5"}},
        {{"use \"alpha\"", "properties", "set \"count\" = 5", "end-properties"},
         {"! alpha: inside properties ... end-properties, write \"count\" = 5 without set"}},
        {{"use \"alpha\"", "set \"count\" 5"}, {"! alpha: no \"=\" after \"count\""}},
        // Nothing selected.
        {{"set \"count\" = 5"}, {"! set \"count\": no object is selected; use \"NAME\" first"}},
        {{"apply"}, {"! apply: no object is selected; use \"NAME\" first"}},
        {{"use \"alhpa\"", "apply"},
         {"! use: no object is called \"alhpa\"; did you mean \"alpha\"?",
          "! apply: no object is selected (\"alhpa\" is unknown)"}},
        {{"use \"zebra\""}, {"! use: no object is called \"zebra\"; list shows the objects there are"}},
        // Names with line breaks stay on one line.
        {{"use cf\n"}, {"! use: no object is called \"f\\n\"; list shows the objects there are"}},
        // Keywords.
        {{"aply"}, {"! \"aply\" is not a command; did you mean \"apply\"?"}},
        {{"help relase"}, {"! help: \"relase\" is not a command; did you mean \"release\"?"}},
        {{"help\n"}, {"! help: name the command, as in help use"}},
        // An empty line has the engine's message alone; an empty set does not.
        {{"\n"}, {}},
        {{"set\n"}, {"! set: write the assignment after set: set \"NAME\" = value"}},
        // Written, but not as meant: told, not a failure.
        {{"use \"alpha\"", "set \"count\" = high"}, {"alpha: \"count\" = high is not a number; it was set to 0"}},
    };
    for (const told_row &row : rows) {
        EXPECT_EQ(told(row.lines), row.diagnostics) << row.lines.back();
        // Deselects the row's object, so that rows such as a lone apply don't depend on the row
        // before. Values that a row has set stay set.
        told({"release"});
    }
}

// Unlike "high", which begins with no digit, "12abc" is taken without a hint. Blank lines inside a
// properties block are quiet too.
TEST_F(Diagnostics, AssignmentsThatWorkTellNothing)
{
    EXPECT_EQ(told({"use \"alpha\"", "set \"width\" = 6.0", "set \"count\" = 12", "set \"count\" = 12abc",
                    "set \"label\" = \"x\"", "set \"flag\" = yes", "properties", "\"width\" = 2.5", "", "\n",
                    "end-properties", "apply", "release"}),
              std::vector<std::string>{});
    // Shows that the script really reached the object; silence alone would not.
    EXPECT_EQ(alpha.applies, 1);
}

TEST_F(Diagnostics, StandardOutputAndErrorStayAsTheyAreWithoutAListener)
{
    const std::vector<std::string> script{"use \"alpha\"",
                                          "set \"width\" = 6",
                                          "set \"widht\" = 6.0",
                                          "set count = 5",
                                          "apply",
                                          "release",
                                          "apply",
                                          "use \"zebra\"",
                                          "frob",
                                          "help relase",
                                          "set \"count\" = 3"};
    // The returned diagnostics are ignored here, since only the two captured streams are compared.
    told(script);
    const std::string out = take_out(), err = take_err();
    terrainscript::scriptengine()->set_diagnostics(nullptr);
    // Gives the second pass the same start as the first, with nothing selected. What this release
    // prints is thrown away by the next two calls, so the second capture begins empty.
    told({"release"});
    take_out();
    take_err();
    told(script);
    EXPECT_EQ(take_out(), out);
    EXPECT_EQ(take_err(), err);
}

TEST_F(Diagnostics, ListNamesTheObjectsAndShowsEachPropertyAsItReadsBack)
{
    alpha.create_float_property("ridge", 0.49f);
    run("use \"alpha\"");
    run("set \"width\" = 6.5");
    run("release");
    take_out();

    // The callback supplies a remark for one property. It is put behind the default, as in
    // "default 7, 1 to 50000"; an empty string adds nothing to the line.
    terrainscript::list_op list([](const std::string &object, const std::string &property) {
        return object == "alpha" && property == "count" ? std::string("1 to 50000") : std::string();
    });
    std::string args;
    list(*terrainscript::scriptengine(), args);
    const std::string listed = take_out();
    // Searched for, not compared whole, so the test says nothing of the text around the two names.
    EXPECT_NE(listed.find("alpha\nbeta\n"), std::string::npos) << listed;

    // The leading blank and the line feed are what a command gets from a typed line, because the
    // engine passes on the rest of the line as it stands.
    args = " \"alpha\"\n";
    list(*terrainscript::scriptengine(), args);
    EXPECT_EQ(take_out(), "alpha:\n"
                          "  \"count\" = 7       integer, default 7, 1 to 50000\n"
                          "  \"ridge\" = 0.49    float, default 0.49\n"
                          "  \"width\" = 6.5     float, default 4.0\n"
                          "  \"label\" = \"none\"  string, default \"none\"\n"
                          "  \"flag\" = no       boolean, default no\n");

    // The command is called directly and not through told(), so the log must be cleared by hand.
    log.lines.clear();
    args = " \"gamma\"";
    list(*terrainscript::scriptengine(), args);
    EXPECT_EQ(take_out(), "");
    EXPECT_EQ(log.lines, std::vector<std::string>{"! list: no object is called \"gamma\"; list alone names them"});
}

// Each float must give the expected text, and that text must read back as the very same float. In
// float arithmetic 0.1f + 0.2f equals the float nearest 0.3, so "0.3" is enough. Whole values keep
// a point, as in 6.0, and 1e-7 is written without an exponent.
TEST(Literal, ReadsBackExactlyAndBriefly)
{
    const std::pair<float, const char *> rows[] = {
        {0.49f, "0.49"},      {6.0f, "6.0"},        {-1.0f, "-1.0"},
        {0.001f, "0.001"},    {1e-7f, "0.0000001"}, {16777216.0f, "16777216.0"},
        {0.1f + 0.2f, "0.3"},
    };
    for (const auto &[value, text] : rows) {
        EXPECT_EQ(terrainscript::literal(value), text);
        EXPECT_EQ(std::strtof(text, nullptr), value) << text;
    }
    // The std::string is spelled out because a bare C string prefers the built-in conversion to
    // bool over the one to std::string.
    EXPECT_EQ(terrainscript::literal(std::string("a b")), "\"a b\"");
    EXPECT_EQ(terrainscript::literal(true), "yes");
}

// The longer the name, the more slips pass: "cf-buidler" has two letters swapped and is still
// found, while "ridge" lacks six characters of "ridge-erode" and finds nothing. For short names
// one wrong letter passes, "x" for "y", but two don't, "xy" for "ab".
TEST(NearestName, AllowsAFewSlipsForALongName)
{
    const std::vector<std::string> names{"cf-builder", "cf-peak-builder", "rain-erode", "ridge-erode"};
    EXPECT_EQ(terrainscript::nearest_name("cf-buidler", names), "cf-builder");
    EXPECT_EQ(terrainscript::nearest_name("rain-erod", names), "rain-erode");
    EXPECT_EQ(terrainscript::nearest_name("ridge", names), "");
    EXPECT_EQ(terrainscript::nearest_name("x", {"y"}), "y");
    EXPECT_EQ(terrainscript::nearest_name("xy", {"ab"}), "");
}

} // namespace
