/*
 * Runs the command-line program on small scripts and compares its standard output, standard error
 * and exit status with exact expectations. One script, edge_script, serves three tests: edge_out
 * is its output, and edge_err builds the traces and diagnostics around the name the input was
 * given. Script files are written before run names them, while run's second argument arrives on
 * standard input. Status 1 stands for a script line that failed, 2 for a run refused before its
 * first line.
 */
#include <string>

#include "cli_run.h"

namespace
{

// Closes edge_out: the last script line asks for it with trailing spaces and no line feed, and
// must still find the command.
const std::string getmousepoint_usage =
    "usage: getmousepoint \"x-variable\", \"y-variable\"\n\n  getmousepoint interfaces directly with the bitmap editor "
    "view to allow you to retrieve (x,y) coordinates via mouse or keyboard console.  This command then translates the "
    "text into a properties block that sets the values of the x and y variables.  Remember that the object that owns "
    "the properties you wish to set must be \"used\" before you run this command.  Also, the properties MUST be of "
    "type float.\n";
const std::string release_usage = "usage: release\n\n  release removes the reference to the object added in use, and "
                                  "de-selects it.  release does NOT unload or remove the object from memory.\n\n see "
                                  "use\n";

// Blank lines are skipped, every other line reaches the engine with one line
// feed (the last one too), and a point request takes the next line.
const std::string edge_script = "use \"cf-peak-builder\"\n"
                                "\t \r\n"
                                "\n"
                                "getmousepoint \"start-x\", \"start-y\"\n"
                                "40,50\n"
                                "help\n"
                                "? release\n"
                                "use cf-builder\n"
                                "release\n"
                                "   frob now\n"
                                "properties\n"
                                "\"peak-size\" = 12.5\n"
                                "end-properties\n"
                                "use \"cf-peak-builder\"\n"
                                "set \"start-x\" = 7\r\n"
                                "help getmousepoint    ";

// The prompt has no line feed and the answer 40,50 is not echoed, so the error for the bare help
// follows on the same line. An unquoted name loses its first character and keeps its line feed, so
// cf-builder is looked up as f-builder plus a line feed.
const std::string edge_out =
    "Selected \"cf-peak-builder\"\n"
    "Enter (X,Y) coordinate: "
    "terrainscript::engine: help could not find any command called \"\"\n" +
    release_usage +
    "Object \"cf-peak-builder\" was released.\n"
    "engine::useobject: could not use \"f-builder\n\" because it is unknown.\n"
    "engine::releaseobject: could not release because there is no object selected!\n"
    "terrainscript::engine: could not execute command: \"frob\" because it is not a registered keyword.\n"
    "Selected \"cf-peak-builder\"\n" +
    getmousepoint_usage;

// The engine's traces with the diagnostics between them, each naming the
// script and the line it is about.
std::string edge_err(const std::string &script)
{
    return "ts_exec: use(  \"cf-peak-builder\"\n )\n"
           "ts_exec: getmousepoint(  \"start-x\", \"start-y\"\n )\n"
           "ts_exec: properties(  )\n"
           "ts_query: \"start-x\" = 40.0\n"
           "ts_query: \"start-y\" = 50\n.0\n"
           "ts_exec: help( \n )\n" +
           script +
           ":6: help: name the command, as in help use\n"
           "ts_exec: ?(  release\n )\n"
           "ts_exec: use(  cf-builder\n )\n" +
           script +
           ":8: use: no object is called \"f-builder\\n\"; did you mean \"cf-builder\"?\n"
           "ts_exec: release( \n )\n"
           "ts_exec: frob(  now\n )\n"
           "terrainscript::engine: could not execute command: \"frob\" because it is not a registered keyword.\n" +
           script +
           ":10: \"frob\" is not a command\n"
           "ts_exec: properties( \n )\n"
           "ts_query: \"peak-size\" = 12.5\n\n" +
           script +
           ":12: set \"peak-size\": no object is selected (\"f-builder\\n\" is unknown)\n"
           "ts_exec: use(  \"cf-peak-builder\"\n )\n"
           "ts_exec: set(  \"start-x\" = 7\r\n )\n" +
           script +
           ":15: cf-peak-builder has no integer property \"start-x\"; it is a float: write 7.0\n"
           "ts_exec: help(  getmousepoint    \n )\n";
}

TEST_F(cli_test, ScriptTranscriptIsExactlyWhatTheEngineWrote)
{
    write_file(at("edge.ts"), edge_script);
    const cli_result result = run({"edge.ts"});
    EXPECT_EQ(result.out, edge_out);
    EXPECT_EQ(result.err, edge_err("edge.ts"));
    EXPECT_EQ(result.status, 1) << "\"help\" alone and \"frob\" did not succeed";
}

TEST_F(cli_test, StandardInputServesWhenNoScriptIsNamedAndForADash)
{
    // With no argument at all the diagnostics call the input "-".
    const cli_result from_stdin = run({}, edge_script);
    EXPECT_EQ(from_stdin.out, edge_out);
    EXPECT_EQ(from_stdin.err, edge_err("-"));
    EXPECT_EQ(from_stdin.status, 1);

    // There is no final line feed here, yet this line must not run into the first one from
    // standard input.
    write_file(at("first.ts"), "use \"ridge-erode\"");
    write_file(at("last.ts"), "release\n");
    // The three sources form one session in the order given: the use on standard input releases
    // ridge-erode, selected by first.ts, and last.ts finds rain-erode still selected.
    const cli_result mixed = run({"first.ts", "-", "last.ts"}, "use \"rain-erode\"\n");
    EXPECT_EQ(mixed.out, "Selected \"ridge-erode\"\n"
                         "Object \"ridge-erode\" was released.\n"
                         "Selected \"rain-erode\"\n"
                         "Object \"rain-erode\" was released.\n");
    EXPECT_EQ(mixed.status, 0);
}

TEST_F(cli_test, QuietKeepsTheOutputAndDropsTheTraces)
{
    // The engine's own frob error on standard error goes with the traces; its copy in edge_out
    // remains.
    const cli_result result = run({"--quiet"}, edge_script);
    EXPECT_EQ(result.out, edge_out);
    // The diagnostics are no traces: they stay.
    EXPECT_EQ(result.err, "-:6: help: name the command, as in help use\n"
                          "-:8: use: no object is called \"f-builder\\n\"; did you mean \"cf-builder\"?\n"
                          "-:10: \"frob\" is not a command\n"
                          "-:12: set \"peak-size\": no object is selected (\"f-builder\\n\" is unknown)\n"
                          "-:15: cf-peak-builder has no integer property \"start-x\"; it is a float: write 7.0\n");
    EXPECT_EQ(result.status, 1);
}

TEST_F(cli_test, ExitStatusTellsWhetherEveryLineSucceeded)
{
    struct row {
        const char *script;
        int status;
    };
    // The last row fails first and succeeds afterwards, so the status cannot be that of the last
    // line alone. An empty script has no line to fail and gives 0.
    const row rows[] = {
        {"", 0},
        {"use \"cf-builder\"\nrelease\n", 0},
        {"use \"nothing\"\n", 1},
        {"help use\n", 0},
        {"help nothing\n", 1},
        {"frob\nuse \"cf-builder\"\n", 1},
    };
    for (const row &r : rows)
        EXPECT_EQ(run({"--quiet"}, r.script).status, r.status) << r.script;

    // A failed line does not stop the script.
    EXPECT_EQ(run({"--quiet"}, "frob\nuse \"cf-builder\"\n").out,
              "terrainscript::engine: could not execute command: \"frob\" because it is not a registered keyword.\n"
              "Selected \"cf-builder\"\n");
}

TEST_F(cli_test, EveryScriptIsReadBeforeTheFirstLineRuns)
{
    write_file(at("good.ts"), "use \"cf-builder\"\n");
    // good.ts would print a Selected line if it ran, so empty output shows that missing.ts stopped
    // the run in time.
    const cli_result result = run({"good.ts", "missing.ts", "--save", "out.hm"});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "vellacor-cli: cannot read missing.ts: No such file or directory\n");
    // No out.hm may appear either. The listing must come before folder.ts is made below, which
    // would add an entry.
    EXPECT_EQ(entries(), std::vector<std::string>{"good.ts"});

    // On Linux a directory can be opened for reading and fails only at the read, so a check on
    // opening alone would miss this.
    std::filesystem::create_directory(at("folder.ts"));
    const cli_result folder = run({"folder.ts"});
    EXPECT_EQ(folder.status, 2);
    EXPECT_EQ(folder.err, "vellacor-cli: cannot read folder.ts: Is a directory\n");
}

TEST_F(cli_test, UsageErrorsExitWithTwoAndSayWhy)
{
    struct row {
        std::vector<std::string> args;
        std::string message;
    };
    // The largest seed is 2^32 - 1, so 4294967296 is the first one too large; -1 must not wrap
    // round to 4294967295, and 12x must not pass as 12. An equals sign with nothing after it is an
    // empty value, not a missing one, hence the different message for --png.
    const row rows[] = {
        {{"--bogus"}, "unknown option --bogus"},
        {{"-x"}, "unknown option -x"},
        {{"--seed"}, "--seed needs a value"},
        {{"--seed", "abc"}, "--seed needs a whole number from 0 to 4294967295, not \"abc\""},
        {{"--seed", "-1"}, "--seed needs a whole number from 0 to 4294967295, not \"-1\""},
        {{"--seed=4294967296"}, "--seed needs a whole number from 0 to 4294967295, not \"4294967296\""},
        {{"--seed", "12x"}, "--seed needs a whole number from 0 to 4294967295, not \"12x\""},
        {{"--open"}, "--open needs a value"},
        {{"--png="}, "--png needs a file name"},
        {{"--threads"}, "--threads needs a value"},
        {{"--threads", "0"}, "--threads needs a whole number from 1 to 1024, not \"0\""},
        {{"--threads=1025"}, "--threads needs a whole number from 1 to 1024, not \"1025\""},
        {{"--threads", "two"}, "--threads needs a whole number from 1 to 1024, not \"two\""},
    };
    for (const row &r : rows) {
        const cli_result result = run(r.args);
        SCOPED_TRACE(r.message);
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, "vellacor-cli: " + r.message + "\nTry 'vellacor-cli --help' for more information.\n");
    }
    // The ends of the ranges are themselves accepted.
    EXPECT_EQ(run({"--seed", "4294967295", "--quiet"}).status, 0);
    EXPECT_EQ(run({"--seed=0", "--quiet"}).status, 0);
    EXPECT_EQ(run({"--threads=1024", "--quiet"}).status, 0);
}

TEST_F(cli_test, HelpAndVersion)
{
    const cli_result help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    // rfind from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(help.out.rfind("usage: vellacor-cli [--seed N]", 0), 0u) << help.out;
    EXPECT_NE(help.out.find("example:\n  vellacor-cli "), std::string::npos);
    EXPECT_EQ(help.err, "");

    const cli_result version = run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("vellacor-cli ", 0), 0u);
    EXPECT_EQ(version.out.back(), '\n');
}

} // namespace
