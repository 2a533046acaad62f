/*
 * Pins down the engine's exact text on both streams and its result codes. A table of scripts runs
 * through one parameterized test, and separate tests check what the text can't show: the output
 * buffer, the name left by a failed use, the reference lock, and where captured or redirected
 * lines go. Tests that register their own commands keep a copy of the engine's command table and
 * put it back before they end, because the engine holds the addresses of those local commands.
 */
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "script/standard_ops.h"

namespace
{

// Compared byte for byte. Even the blank before "see" in the release text, which this one lacks,
// is part of what is expected.
const std::string use_usage =
    "usage: use \"object-name\"\n\n  use selects an object into the scripting engine, and places a reference-lock upon "
    "it.  The object cannot be deleted as long as it is being used.  Objects must be loaded in order for use to find "
    "them.  You cannot use more than one object at a time.\n\nsee release\n";
const std::string release_usage = "usage: release\n\n  release removes the reference to the object added in use, and "
                                  "de-selects it.  release does NOT unload or remove the object from memory.\n\n see "
                                  "use\n";
const std::string apply_usage =
    "usage: apply\n\n  After an object has been selected into the engine via use, and usually after some changes are "
    "made to it's properties, objects can be applied.  Applying an object is not guaranteed to do anything useful, "
    "since objects are not required to do anything special with an apply command.  The default response is to do "
    "nothing.  Applying an object typically will cause it to do whatever it was built to do, e.g. an erosion filter "
    "for Morvane can be applied and will run it's erosion modeling algorithms over the heightfield during "
    "application.  A paintbrush could be applied to draw onto a bitmap.  Applying is very context-sensitive.\n";

// An unknown keyword is reported on both streams: a row's out is this message alone, its err is
// the trace line followed by the same message.
std::string unregistered(const std::string &keyword)
{
    return "terrainscript::engine: could not execute command: \"" + keyword +
           "\" because it is not a registered keyword.\n";
}

// last_result is the code of the final line only. The table expects 4 where a keyword or help
// topic isn't found, but 0 where use, release or apply prints that it could not do its work.
struct transcript_row {
    const char *name;
    std::vector<std::string> lines;
    std::string out;
    std::string err;
    int last_result;
    // GoogleTest finds this through argument-dependent lookup and prints the row's name when a
    // test fails, in place of its raw contents.
    friend void PrintTo(const transcript_row &row, std::ostream *os) { *os << row.name; }
};

// Must stay below the usage strings: objects in one file are initialized in order, and the table
// copies them. The trace writes the keyword, "( ", the untouched rest of the line and " )", so
// "help use", whose rest is " use", shows two blanks. Lines in a properties block are traced as
// "ts_query: ", and the line that ends the block leaves no trace. After blanks, use drops one
// character, whatever it is: "use alpha" looks up "lpha", and 'beta' in single quotes looks up
// "beta'".
const std::vector<transcript_row> transcript = {
    {"empty_line", {"\n"}, unregistered(""), "ts_exec: (  )\n" + unregistered(""), 4},
    {"blank_line", {" \t \r"}, unregistered(""), "ts_exec: (  )\n" + unregistered(""), 4},
    {"unregistered_keyword",
     {"frobnicate now"},
     unregistered("frobnicate"),
     "ts_exec: frobnicate(  now )\n" + unregistered("frobnicate"),
     4},
    {"keyword_is_case_sensitive",
     {"HELP use"},
     unregistered("HELP"),
     "ts_exec: HELP(  use )\n" + unregistered("HELP"),
     4},
    {"help_alone",
     {"help\n"},
     "terrainscript::engine: help could not find any command called \"\"\n",
     "ts_exec: help( \n )\n",
     4},
    {"help_use", {"help use"}, use_usage, "ts_exec: help(  use )\n", 0},
    {"help_use_trailing_blanks_and_feed", {"help use  \n"}, use_usage, "ts_exec: help(  use  \n )\n", 0},
    {"question_mark_apply", {"? apply"}, apply_usage, "ts_exec: ?(  apply )\n", 0},
    {"help_release", {"help release"}, release_usage, "ts_exec: help(  release )\n", 0},
    {"help_two_words",
     {"help use release"},
     "terrainscript::engine: help could not find any command called \"use release\"\n",
     "ts_exec: help(  use release )\n",
     4},
    {"help_properties_prints_nothing", {"help properties"}, "", "ts_exec: help(  properties )\n", 0},
    {"help_unknown_topic",
     {"help nothing"},
     "terrainscript::engine: help could not find any command called \"nothing\"\n",
     "ts_exec: help(  nothing )\n",
     4},
    {"use_quoted", {"use \"alpha\"\n"}, "Selected \"alpha\"\n", "ts_exec: use(  \"alpha\"\n )\n", 0},
    {"use_glued_quote_is_a_keyword",
     {"use\"alpha\""},
     unregistered("use\"alpha\""),
     "ts_exec: use\"alpha\"(  )\n" + unregistered("use\"alpha\""),
     4},
    {"use_unquoted_loses_first_character",
     {"use alpha"},
     "engine::useobject: could not use \"lpha\" because it is unknown.\n",
     "ts_exec: use(  alpha )\n",
     0},
    {"use_without_name",
     {"use"},
     "engine::useobject: could not use \"\" because it is unknown.\n",
     "ts_exec: use(  )\n",
     0},
    {"use_blank_only",
     {"use   \n"},
     "engine::useobject: could not use \"\" because it is unknown.\n",
     "ts_exec: use(    \n )\n",
     0},
    {"use_any_opening_quote",
     {"use 'beta'"},
     "engine::useobject: could not use \"beta'\" because it is unknown.\n",
     "ts_exec: use(  'beta' )\n",
     0},
    {"use_same_object_twice",
     {"use \"alpha\"", "use \"alpha\""},
     "Selected \"alpha\"\nObject \"alpha\" was released.\nSelected \"alpha\"\n",
     "ts_exec: use(  \"alpha\" )\nts_exec: use(  \"alpha\" )\n",
     0},
    {"use_second_object",
     {"use \"alpha\"", "use \"beta\""},
     "Selected \"alpha\"\nObject \"alpha\" was released.\nSelected \"beta\"\n",
     "ts_exec: use(  \"alpha\" )\nts_exec: use(  \"beta\" )\n",
     0},
    {"release_selected",
     {"use \"beta\"", "release"},
     "Selected \"beta\"\nObject \"beta\" was released.\n",
     "ts_exec: use(  \"beta\" )\nts_exec: release(  )\n",
     0},
    {"release_nothing",
     {"release"},
     "engine::releaseobject: could not release because there is no object selected!\n",
     "ts_exec: release(  )\n",
     0},
    {"release_after_failed_use",
     {"use \"zz\"", "release"},
     "engine::useobject: could not use \"zz\" because it is unknown.\n"
     "engine::releaseobject: could not release because there is no object selected!\n",
     "ts_exec: use(  \"zz\" )\nts_exec: release(  )\n",
     0},
    {"apply_nothing_selected",
     {"apply"},
     "engine::apply: could not apply because no object is selected.\n",
     "ts_exec: apply(  )\n",
     0},
    {"apply_after_failed_use",
     {"use \"zz\"", "apply"},
     "engine::useobject: could not use \"zz\" because it is unknown.\n"
     "engine::apply: could not apply because no object is selected.\n",
     "ts_exec: use(  \"zz\" )\nts_exec: apply(  )\n",
     0},
    {"apply_selected_prints_nothing",
     {"use \"alpha\"", "apply"},
     "Selected \"alpha\"\n",
     "ts_exec: use(  \"alpha\" )\nts_exec: apply(  )\n",
     0},
    {"set_prints_nothing",
     {"use \"alpha\"", "set \"count\" = 3"},
     "Selected \"alpha\"\n",
     "ts_exec: use(  \"alpha\" )\nts_exec: set(  \"count\" = 3 )\n",
     0},
    {"properties_block",
     {"use \"alpha\"", "properties", "\"count\" = 12", "  end-properties"},
     "Selected \"alpha\"\n",
     "ts_exec: use(  \"alpha\" )\nts_exec: properties(  )\nts_query: \"count\" = 12\n",
     0},
    {"block_end_with_glued_characters",
     {"properties", "end-propertiesXYZ", "release"},
     "engine::releaseobject: could not release because there is no object selected!\n",
     "ts_exec: properties(  )\nts_exec: release(  )\n",
     0},
    {"block_partial_end_word_and_help_are_assignments",
     {"properties", "end-prop", "help", "use \"alpha\""},
     "",
     "ts_exec: properties(  )\nts_query: end-prop\nts_query: help\nts_query: use \"alpha\"\n",
     0},
};

// Joins the captured streams and registered objects of the fixture with one table row per test, so
// each row starts from an idle engine.
class EngineTranscript : public engine_test, public ::testing::WithParamInterface<transcript_row>
{
};

TEST_P(EngineTranscript, PrintsExactly)
{
    const transcript_row &row = GetParam();
    // No row expects -1, so a row without lines would fail.
    int result = -1;
    for (const std::string &line : row.lines)
        result = run(line);
    EXPECT_EQ(take_out(), row.out);
    EXPECT_EQ(take_err(), row.err);
    EXPECT_EQ(result, row.last_result);
}

// The row's name becomes part of the test's name, so it must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Lines, EngineTranscript, ::testing::ValuesIn(transcript),
                         [](const auto &info) { return std::string(info.param.name); });

// The buffer covers one line, not the session: set prints nothing, so the text of the use before
// it is gone, while the captured stream would still hold it.
TEST_F(engine_test, OutputHoldsWhatTheCurrentLinePrinted)
{
    run("use \"alpha\"");
    EXPECT_EQ(terrainscript::scriptengine()->output, "Selected \"alpha\"\n");
    run("set \"count\" = 1");
    EXPECT_EQ(terrainscript::scriptengine()->output, "");
}

// A use that fails still costs the old selection. Alpha is released first, then "zz" isn't found,
// and the engine is left with no object and a name that carries the unknown one.
TEST_F(engine_test, FailedUseLeavesBadObjectName)
{
    run("use \"alpha\"");
    run("use \"zz\"");
    EXPECT_EQ(take_out(), "Selected \"alpha\"\nObject \"alpha\" was released.\n"
                          "engine::useobject: could not use \"zz\" because it is unknown.\n");
    EXPECT_EQ(terrainscript::scriptengine()->current_object(), "bad object:zz");
    EXPECT_EQ(terrainscript::scriptengine()->object, nullptr);
    // The released object's reference lock is free again.
    EXPECT_TRUE(alpha.lock.try_lock());
    // A try_lock that succeeds takes the lock, so it has to be given back before the object is
    // destroyed.
    alpha.lock.unlock();
}

TEST_F(engine_test, SelectionHoldsTheReferenceLock)
{
    run("use \"beta\"");
    EXPECT_FALSE(beta.lock.try_lock());
    run("release");
    EXPECT_TRUE(beta.lock.try_lock());
    beta.lock.unlock();
}

// The selection holds a pointer to alpha, but apply goes by the name. Once "alpha" stands for beta
// in the table, the second apply counts on beta and alpha stays at 1.
TEST_F(engine_test, ApplyFindsTheObjectByNameEveryTime)
{
    run("use \"alpha\"");
    run("apply");
    EXPECT_EQ(alpha.applies, 1);
    // Re-registering under the selected name redirects the next apply.
    terrainscript::objectmgr()->objects["alpha"] = &beta;
    run("apply");
    EXPECT_EQ(alpha.applies, 1);
    EXPECT_EQ(beta.applies, 1);
    // Makes the name and the selected object agree again before teardown releases the selection.
    terrainscript::objectmgr()->objects["alpha"] = &alpha;
}

// Longer text is cut without an error: of 3000 characters the first 1023 arrive, the same in the
// output buffer and on standard output.
TEST_F(engine_test, PrintfTruncatesAt1023Characters)
{
    auto &e = *terrainscript::scriptengine();
    // printf is called here outside execute, so text from an earlier line has to be cleared by
    // hand.
    e.output.clear();
    std::string longer(3000, 'x');
    e.printf("%s", longer.c_str());
    EXPECT_EQ(e.output, std::string(1023, 'x'));
    EXPECT_EQ(take_out(), std::string(1023, 'x'));
}

// A command that asks for the next line and records it.
class capture_op : public terrainscript::engine_functor_op
{
  public:
    void operator()(terrainscript::engine &e, std::string &) override
    {
        e.input_receiver = this;
        e.capture_input = true;
    }
    void inputReceived(terrainscript::engine &e, std::string &line) override
    {
        // Recorded before the test for "stop", so the stopping line is in the record too.
        received.push_back(line);
        if (line == "stop")
            e.capture_input = false;
    }
    std::vector<std::string> received;
};

// Captured lines skip keyword lookup and trace: "help" is merely recorded and standard error stays
// empty. Leading blanks are removed first, so "  end-properties" arrives without them. After
// "stop", "nothing" is looked up as a keyword again and gives 4.
TEST_F(engine_test, CapturedLinesGoToTheReceiverUntilItStops)
{
    auto &e = *terrainscript::scriptengine();
    auto saved = e.ops;
    capture_op grab;
    e.register_op("grab", &grab);
    run("grab");
    // Drops the trace of "grab" itself, so the later check sees the captured lines alone.
    take_err();
    EXPECT_EQ(run("  end-properties"), 0);
    EXPECT_EQ(run("help"), 0);
    EXPECT_EQ(run("stop"), 0);
    EXPECT_EQ(grab.received, (std::vector<std::string>{"end-properties", "help", "stop"}));
    EXPECT_EQ(take_err(), "");
    EXPECT_EQ(take_out(), "");
    EXPECT_EQ(run("nothing"), 4);
    // The local command is destroyed when the test ends while the engine lives on, so its entry
    // must be gone by then.
    e.ops = saved;
}

// Keeps the arguments of each call just as the engine passed them.
class counting_op : public terrainscript::engine_functor_op
{
  public:
    void operator()(terrainscript::engine &, std::string &args) override { seen.push_back(args); }
    std::vector<std::string> seen;
};

// Lines inside a properties block go to the handler registered as "set-properties", whole and
// without the closing line. A replaced use gets the text after its keyword, leading blank
// included, and since nothing else handles the line, no object is selected and nothing is printed.
TEST_F(engine_test, RegisteringReplacesHandlersInEveryMode)
{
    auto &e = *terrainscript::scriptengine();
    auto saved = e.ops;
    counting_op block_lines;
    counting_op uses;
    e.register_op("set-properties", &block_lines);
    e.register_op("use", &uses);
    run("properties");
    run("\"count\" = 5");
    run("end-properties");
    run("use \"alpha\"");
    e.ops = saved;
    EXPECT_EQ(block_lines.seen, (std::vector<std::string>{"\"count\" = 5"}));
    EXPECT_EQ(uses.seen, (std::vector<std::string>{" \"alpha\""}));
    EXPECT_EQ(alpha.changes, 0);
    EXPECT_EQ(take_out(), "");
}

} // namespace
