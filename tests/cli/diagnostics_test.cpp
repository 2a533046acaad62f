/*
 * Runs vellacor-cli as a child process and holds its exit status and the text of its output
 * streams to exact expectations. The fixture gives the child files as its streams, while one
 * helper forks a child of its own to put a terminal on standard input. The statuses tell failures
 * apart: 1 when a script line fails, 2 when a file named on the command line is refused, and 0
 * otherwise, even if a warning was printed.
 */
#include <cerrno>
#include <fcntl.h>
#include <pty.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "cli_run.h"

namespace
{

// Each row's script runs twice: with --quiet for the messages and the status, then without it to
// see that standard output stays the same. Standard error is compared whole, so an extra message
// fails the row too.
TEST_F(cli_test, DiagnosticsNameTheScriptAndLineAndTheExitStatusTellsOfFailures)
{
    struct row {
        std::string script;
        std::string err;
        int status;
    };
    // The number after the file name counts empty lines as well: the row with the unquoted
    // num-iterations has an empty second line, so its message says 3.
    const row rows[] = {
        {"use \"cf-builder\"\nset \"ridge-width\" = 6\n",
         "mountain.ts:2: cf-builder has no integer property \"ridge-width\"; it is a float: write 6.0\n", 1},
        {"use \"cf-builder\"\n\nset num-iterations = 5\n",
         "mountain.ts:3: cf-builder: the property's name goes in double quotes: set \"num-iterations\" = 5\n", 1},
        {"use \"cf-builder\"\nset \"ridge-widht\" = 6.0\n",
         "mountain.ts:2: cf-builder has no property \"ridge-widht\"; did you mean \"ridge-width\"?\n", 1},
        {"use \"cf-builder\"\nset \"ridge-height\" = \"high\"\n",
         "mountain.ts:2: cf-builder has no string property \"ridge-height\"; it is a float: write a number with a "
         "point, such as 1.0\n",
         1},
        {"apply\n", "mountain.ts:1: apply: no object is selected; use \"NAME\" first\n", 1},
        {"use \"nothing\"\n", "mountain.ts:1: use: no object is called \"nothing\"; list shows the objects there are\n",
         1},
        {"use \"cf-peak-builder\"\nset \"peak-size\" = 0.5\napply\n",
         "mountain.ts:3: cf-peak-builder did not run: peak-size must be at least 1\n", 1},
        // Written, though not as meant: told, and no failure.
        {"use \"cf-builder\"\nset \"num-iterations\" = high\n",
         "mountain.ts:2: cf-builder: \"num-iterations\" = high is not a number; it was set to 0\n", 0},
        {"use \"cf-builder\"\nset \"ridge-width\" = 6.0\nlist \"cf-builder\"\nrelease\n", "", 0},
    };
    for (const row &r : rows) {
        write_file(at("mountain.ts"), r.script);
        const cli_result quiet = run({"--quiet", "mountain.ts"});
        EXPECT_EQ(quiet.err, r.err) << r.script;
        EXPECT_EQ(quiet.status, r.status) << r.script;
        // Standard output is the engine's alone.
        EXPECT_EQ(run({"mountain.ts"}).out, quiet.out) << r.script;
        // These characters occur in the first row's message, right after the property's name, and
        // would turn up here if that diagnostic also went to standard output.
        EXPECT_EQ(quiet.out.find("ridge-width\"; "), std::string::npos) << quiet.out;
    }
}

TEST_F(cli_test, ListNamesTheObjectsAndAnObjectsProperties)
{
    // The second list comes after the set, so the property's line must show the new 0.49 beside
    // the unchanged default of 0.25.
    const cli_result result = run({"--quiet"}, "list\nuse \"cf-builder\"\nset \"ridge-height\" = 0.49\nlist "
                                               "\"cf-builder\"\n");
    EXPECT_EQ(result.status, 0);
    // The names are in alphabetical order and compared from the first byte, so a new object that
    // sorts before thermal-erode has to be added here.
    EXPECT_TRUE(result.out.starts_with("bitmap-editor-view\nbrush\ncf-builder\ncf-peak-builder\ndroplet-erode\n"
                                       "fractal-builder\nfractal-deposit\nhydraulic-erode\nmask\nrain-erode\n"
                                       "ridge-deposit\nridge-erode\nthermal-erode\n"))
        << result.out;
    EXPECT_NE(result.out.find("cf-builder:\n  \"num-iterations\" = 1000  integer, default 1000, range 1 to 50000\n"),
              std::string::npos)
        << result.out;
    // The spaces are part of the expectation, as the types line up in one column: "ridge-height" =
    // 0.49 is two characters shorter than "num-iterations" = 1000, so four spaces follow it
    // instead of two.
    EXPECT_NE(result.out.find("  \"ridge-height\" = 0.49    float, default 0.25, range -1.0 to 1.0\n"),
              std::string::npos)
        << result.out;
}

TEST_F(cli_test, ListNamesTheValuesOfStringsAndTheSlidersRangesOfTheBrushAndTheMask)
{
    const cli_result result = run({"--quiet"}, "list \"brush\"\nlist \"mask\"\nlist \"hydraulic-erode\"\n");
    EXPECT_EQ(result.status, 0);
    for (const char *line : {
             "brush:\n  \"hardness\" = 0.5  float, default 0.5, range 0.0 to 1.0\n",
             "  \"radius\" = 24.0   float, default 24.0, range 0.1 to 1024.0\n",
             "  \"spacing\" = 0.25  float, default 0.25, range 0.01 to 2.0\n",
             "  \"mode\" = \"raise\"  string, default \"raise\", one of \"raise\", \"lower\", \"smooth\", "
             "\"flatten\", \"erode\"\n",
             "  \"high\" = 1023.0    float, default 1023.0, range -2000.0 to 2000.0\n",
             "  \"source\" = \"none\"  string, default \"none\", one of \"none\", \"painted\", \"height\", "
             "\"slope\"\n",
             "  \"invert\" = no      boolean, default no\n",
             "  \"rain\" = 0.01           float, default 0.01, range 0.0001 to 0.1\n",
         })
        EXPECT_NE(result.out.find(line), std::string::npos) << line << result.out;
}

// Runs vellacor-cli with a terminal as standard input that delivers `typed`
// and then the end of input; standard output and error go to files.
cli_result run_from_terminal(const std::filesystem::path &dir, const std::string &typed)
{
    // The status stays -1 when no terminal can be had. `typed` has to end with a line break: after
    // an unfinished line, Ctrl+D only hands over what was typed, so the child would go on reading
    // and the wait below would not return.
    cli_result result;
    int master = -1, slave = -1;
    if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0)
        return result;
    const std::string out_path = (dir / "terminal.out").string(), err_path = (dir / "terminal.err").string();
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(master);
        const int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || err < 0 || ::dup2(slave, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0 ||
            ::chdir(dir.c_str()) != 0)
            ::_exit(127);
        exec_cli({"--quiet"});
    }
    ::close(slave);
    // The line, then Ctrl+D at the start of the next: the end of input.
    const std::string keys = typed + "\x04";
    // The terminal holds the keys until they are read, so it does not matter whether the child has
    // started yet.
    if (::write(master, keys.data(), keys.size()) != ssize_t(keys.size()))
        ADD_FAILURE() << "the terminal took no input";
    // The master end stays open until the child has ended. Closing it earlier would hang up the
    // terminal, perhaps before the child had read its line.
    int wait_status = 0;
    if (child > 0 && ::waitpid(child, &wait_status, 0) == child && WIFEXITED(wait_status))
        result.status = WEXITSTATUS(wait_status);
    ::close(master);
    result.out = read_file(out_path);
    result.err = read_file(err_path);
    return result;
}

TEST_F(cli_test, ATerminalOnStandardInputIsToldItIsRead)
{
    const cli_result result = run_from_terminal(dir(), "use \"cf-builder\"\n");
    EXPECT_EQ(result.status, 0);
    // The notice appears in spite of --quiet and with standard error going to a file; the terminal
    // on standard input is what sets this run apart from the one below.
    EXPECT_EQ(result.err, "vellacor-cli: reading terrainscript from the terminal until end of input (Ctrl+D)\n");
    EXPECT_EQ(result.out, "Selected \"cf-builder\"\n");

    // A pipe or a file is not told.
    EXPECT_EQ(run({"--quiet"}, "use \"cf-builder\"\n").err, "");
}

TEST_F(cli_test, EveryOutputIsCheckedBeforeTheFirstLineAndNoneIsTouchedEarly)
{
    write_file(at("keep.hm"), "old contents");
    struct row {
        std::vector<std::string> args;
        std::string message;
    };
    // In each row the output that could be written comes first and the impossible one second. A
    // program that opened them one by one would already have emptied keep.hm, or left new.png or
    // new.hm behind.
    const row rows[] = {
        {{"--save", "keep.hm", "--png", "nowhere/x.png"},
         "vellacor-cli: cannot write nowhere/x.png: No such file or directory\n"},
        {{"--save", "keep.hm", "--export", "x.tiff"},
         "vellacor-cli: cannot export x.tiff: unknown format (the name must end in .png, .r16, .r32, .pgm, .exr, .tif, "
         ".obj, .stl or .glb)\n"},
        {{"--png", "new.png", "--export", "keep.hm/x.r16"},
         "vellacor-cli: cannot export keep.hm/x.r16: Not a directory\n"},
        {{"--save", "new.hm", "--png", "."}, "vellacor-cli: cannot write .: Is a directory\n"},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.message);
        // The use line alone would print which object it selected, so empty standard output shows
        // that the refusal came before it.
        const cli_result result = run(r.args, "use \"cf-builder\"\nset \"num-iterations\" = 20000\napply\n");
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.out, "") << "no line ran";
        EXPECT_EQ(result.err, r.message);
        EXPECT_EQ(read_file(at("keep.hm")), "old contents");
        EXPECT_EQ(entries(), std::vector<std::string>{"keep.hm"}) << "nothing created";
    }
}

TEST_F(cli_test, AFileThatIsNoHeightmapSaysWhatItIs)
{
    write_file(at("notes.txt"), "#ivery long text that is no heightmap at all\n");
    const cli_result text = run({"--open", "notes.txt"});
    EXPECT_EQ(text.status, 2);
    EXPECT_EQ(text.err, "vellacor-cli: cannot open notes.txt: not a heightmap file: it begins with text\n");

    std::filesystem::copy_file(std::filesystem::path(VELLACOR_SOURCE_DIR) / "images/cf-builder.png", at("icon.png"));
    const cli_result png = run({"--open", "icon.png"});
    EXPECT_EQ(png.status, 2);
    EXPECT_EQ(png.err, "vellacor-cli: cannot open icon.png: not a heightmap file: it is a PNG image, which import "
                       "reads\n");
}

} // namespace
