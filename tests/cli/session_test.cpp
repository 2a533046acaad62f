/*
 * Runs scripts through vellacor-cli, which write a session, then feeds that session back to the
 * tool and checks what comes out. Data passes through files under at(): the first run leaves
 * session.ts and usually end.hm, and replay() reads the one and writes replay.hm to be compared
 * with the other. The first run therefore has to come before replay(), and files the session reads
 * have to stay in place until then. Two tests change such a file in between to get a warning, and
 * the last test checks how a failing script line is reported.
 */
#include <regex>
#include <sstream>
#include <string>

#include "cli_run.h"

namespace
{

// Every tool, with and without a seed from the clock, some runs taken back
// and some made again, an open of a file saved on the way and an import; then
// runs on what was read. The undone faults between the fractal builder and the
// fractal deposit drew from the sequence the deposit continues.
const char *const session_script = R"(use "cf-builder"
set "num-iterations" = 25
apply
use "cf-peak-builder"
properties
"num-iterations" = 15
"peak-size" = 40.0
"start-x" = 300.5
"start-y" = 700.0
end-properties
apply
use "ridge-erode"
apply
undo
use "rain-erode"
set "num-iterations" = 2
set "slough" = 0.3
apply
smooth
undo
redo
save "middle.hm"
export "middle.r16"
use "cf-builder"
apply
open "middle.hm"
import "middle.r16"
use "fractal-builder"
set "maximum-change" = 20.0
apply
use "cf-builder"
apply
undo
use "fractal-deposit"
apply
use "ridge-deposit"
set "start-x" = 10.0
apply
use "cf-builder"
set "num-iterations" = 7
apply
undo 2
redo
use "cf-peak-builder"
apply
undo
release
save "end.hm"
save-session "session.ts"
)";

// Adds the replay step to cli_test. It works on whatever session.ts the test's earlier run left
// behind.
class cli_session : public cli_test
{
  protected:
    // The session rebuilt by vellacor-cli from a flat start, on its own.
    cli_result replay()
    {
        // No seed, size or starting file is passed here, so all of these have to come from
        // session.ts. A session that left one out would show up as different bytes in replay.hm.
        const cli_result replayed = run({"--quiet", "--save", "replay.hm", "session.ts"});
        // EXPECT rather than ASSERT, because ASSERT returns void and cannot be used in a method
        // that returns a result.
        EXPECT_EQ(replayed.status, 0) << replayed.out << replayed.err;
        return replayed;
    }
};

TEST_F(cli_session, ASessionAfterUndoAndRedoLinesRebuildsTheSameBytes)
{
    // Once with a seed, once with the clock's seeds, which the session records.
    for (const std::vector<std::string> &seed : {std::vector<std::string>{"--seed", "17"}, {}}) {
        // Written again in each pass, as the end of the pass removes it.
        write_file(at("run.ts"), session_script);
        std::vector<std::string> args{"--quiet"};
        // The empty vector adds nothing: the first pass runs with --quiet --seed 17 run.ts, the
        // second with --quiet run.ts.
        args.insert(args.end(), seed.begin(), seed.end());
        args.push_back("run.ts");
        const cli_result made = run(args);
        ASSERT_EQ(made.status, 0) << made.out << made.err;
        // These are the messages of the script's last two lines, so the script was carried out to
        // its end.
        EXPECT_TRUE(made.out.ends_with("saving heightmap to: end.hm\nsaving session to: session.ts\n")) << made.out;

        const std::string session = read_file(at("session.ts"));
        // The date and time vary from run to run, so only their form is checked; [0-9:]{8} takes a
        // time such as 12:34:56.
        EXPECT_TRUE(std::regex_search(session, std::regex("^# vellacor [0-9.]+ session script, saved "
                                                          "[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9:]{8} UTC\n")))
            << session;
        // The script applies ridge-erode once and takes it back at once, so no trace of that run
        // may remain.
        EXPECT_EQ(session.find("# ridge-erode"), std::string::npos) << "an undone run is left out";
        EXPECT_EQ(session.find("\nundo"), std::string::npos);
        EXPECT_NE(session.find("\nsmooth\n"), std::string::npos) << "a redone step is in";
        // The script names middle.hm without a directory, but the session has to hold the full
        // path from at(). The checksum after it is what a replay compares the file with.
        EXPECT_NE(session.find("open \"" + at("middle.hm").string() + "\" # crc32 "), std::string::npos);
        EXPECT_NE(session.find("import \"" + at("middle.r16").string() + "\" # crc32 "), std::string::npos);
        EXPECT_NE(session.find("\"start-x\" = 300.5\n"), std::string::npos);

        // With the script gone, the replay can draw on nothing but the session and the files it
        // names.
        std::filesystem::remove(at("run.ts"));
        const cli_result replayed = replay();
        // The files read are unchanged since the session was made, so the checksums have to agree.
        EXPECT_EQ(replayed.out.find("is not the file"), std::string::npos) << replayed.out;
        // Comparing inside ASSERT_TRUE keeps two whole binary heightmaps out of the failure
        // message.
        ASSERT_TRUE(read_file(at("replay.hm")) == read_file(at("end.hm"))) << "seeded: " << !seed.empty();
    }
}

// A stroke's points and the brush it painted with are in the session, not
// only its name; an undone stroke is left out.
TEST_F(cli_session, StrokesAreReplayedWithTheirBrushAndPoints)
{
    // Three strokes, each after its own brush settings. The middle one is undone, so the first and
    // last have to replay with the right brush although the flatten stroke came between them.
    write_file(at("run.ts"), R"(use "cf-builder"
set "num-iterations" = 20
apply
release
use "brush"
properties
"radius" = 40.0
"mode" = "lower"
end-properties
release
stroke 100,100 300,200.5 320,900
use "brush"
set "mode" = "flatten"
release
stroke 1000,10 30,40
undo
use "brush"
set "mode" = "smooth"
set "hardness" = 0.9
release
stroke 5,5 1020,1020
save "end.hm"
save-session "session.ts"
)");
    const cli_result made = run({"--quiet", "--seed", "3", "run.ts"});
    ASSERT_EQ(made.status, 0) << made.out << made.err;
    const std::string session = read_file(at("session.ts"));
    EXPECT_NE(session.find("\"mode\" = \"lower\"\n"), std::string::npos) << session;
    EXPECT_NE(session.find("\nstroke 100,100 300,200.5 320,900\n"), std::string::npos) << session;
    // This pair of numbers occurs in the undone stroke only; 1020,1020 in the last stroke does not
    // contain it.
    EXPECT_EQ(session.find("1000,10"), std::string::npos) << "an undone stroke is left out";
    EXPECT_NE(session.find("\"hardness\" = 0.9\n"), std::string::npos) << session;
    // The result is dropped because replay() has already checked the status.
    replay();
    EXPECT_TRUE(read_file(at("replay.hm")) == read_file(at("end.hm")));
}

// Runs and strokes under every kind of mask: its properties as each run found
// them, a painted layer (painted, erased, cleared and painted again, loaded
// from a file), the mask changed between runs, with an undone run whose mask
// the next run no longer has. Mask lines that no run read are left out.
const char *const masked_script = R"(use "cf-builder"
set "num-iterations" = 30
apply
use "mask"
properties
"source" = "height"
"low" = 100.0
"high" = 140.0
"softness" = 7.5
end-properties
use "rain-erode"
set "num-iterations" = 2
apply
use "brush"
properties
"radius" = 50.0
"hardness" = 0.3
end-properties
mask-paint 100,100 400,380 900,1000
set "hardness" = 0.8
mask-erase 300,300
use "mask"
properties
"source" = "painted"
"invert" = yes
end-properties
use "cf-builder"
set "num-iterations" = 10
apply
use "brush"
set "mode" = "smooth"
release
stroke 90,90 1000,1010
mask-save "soft.png"
mask-clear
mask-paint 500,500
use "cf-peak-builder"
apply
undo
mask-load "soft.png"
use "mask"
set "invert" = no
use "fractal-deposit"
apply
use "mask"
set "source" = "slope"
set "low" = 0.5
set "high" = 90.0
use "brush"
set "mode" = "raise"
stroke 10,700 700,10
use "mask"
set "source" = "none"
use "cf-builder"
apply
use "mask"
properties
"source" = "painted"
"invert" = no
end-properties
mask-paint 20,20
release
save "end.hm"
save-session "session.ts"
)";

TEST_F(cli_session, MaskedRunsAndStrokesReplayUnderTheSameMask)
{
    // Both 500,500 and 20,20 occur once each in this script, so the searches below can tell from
    // the numbers alone which paint line was kept.
    write_file(at("run.ts"), masked_script);
    const cli_result made = run({"--quiet", "--seed", "9", "run.ts"});
    ASSERT_EQ(made.status, 0) << made.out << made.err;
    const std::string session = read_file(at("session.ts"));
    EXPECT_NE(session.find("\nmask-erase 300,300\n"), std::string::npos) << session;
    EXPECT_NE(session.find("\nmask-load \"" + at("soft.png").string() + "\" # crc32 "), std::string::npos) << session;
    EXPECT_EQ(session.find("500,500"), std::string::npos) << "the layer of an undone run only";
    EXPECT_EQ(session.find("20,20"), std::string::npos) << "painted after the last run";
    EXPECT_NE(session.find("\"softness\" = 7.5\n"), std::string::npos) << session;
    // Written where it changed only: five masks (the last "none"), two painted layers.
    const auto occurrences = [&session](const std::string &text) {
        // The inner at is a position and hides the fixture's at() inside this loop. The search
        // moves on by one character after each hit, which is enough since neither text counted
        // below can overlap itself.
        std::size_t n = 0;
        for (std::size_t at = session.find(text); at != std::string::npos; at = session.find(text, at + 1))
            ++n;
        return n;
    };
    // In order: height for rain-erode, painted and inverted for the second cf-builder run and the
    // smooth stroke, painted without invert for fractal-deposit, slope for the raise stroke, none
    // for the last cf-builder run.
    EXPECT_EQ(occurrences("# mask\n"), 5u) << session;
    // The first layer is the painted and erased one, read by the inverted runs; the second is
    // soft.png, loaded for fractal-deposit. The text counted above does not match inside this one,
    // as "# " is followed by "the" here.
    EXPECT_EQ(occurrences("# the painted mask\n"), 2u) << session;

    // Only the script goes; soft.png has to stay, because the session loads it.
    std::filesystem::remove(at("run.ts"));
    const cli_result replayed = replay();
    EXPECT_EQ(replayed.out.find("is not the file"), std::string::npos) << replayed.out;
    ASSERT_TRUE(read_file(at("replay.hm")) == read_file(at("end.hm")));

    // Without its mask lines the session rebuilds another terrain: they count.
    std::string unmasked;
    // Drops the lines that paint, erase or load a layer and those that choose a mask's source. The
    // other lines stay as they were, so a different terrain can only come from the masks. getline
    // strips the line end, which is put back.
    std::istringstream lines(session);
    for (std::string line; std::getline(lines, line);)
        if (!line.starts_with("mask-") && line.find("\"source\" = \"") == std::string::npos)
            unmasked += line + "\n";
    // Overwrites session.ts because replay() reads that name; end.hm still holds the masked
    // result.
    write_file(at("session.ts"), unmasked);
    replay();
    EXPECT_FALSE(read_file(at("replay.hm")) == read_file(at("end.hm")));
}

TEST_F(cli_session, AReplayWarnsWhenAMaskItLoadedHasChanged)
{
    // Loading the mask just after saving it makes the session depend on mask.png instead of on the
    // paint line.
    write_file(at("run.ts"), R"(use "brush"
mask-paint 100,100
mask-save "mask.png"
mask-load "mask.png"
use "mask"
set "source" = "painted"
use "cf-builder"
apply
save-session "session.ts"
)");
    ASSERT_EQ(run({"--quiet", "--seed", "2", "run.ts"}).status, 0);
    // Puts a layer painted elsewhere under the same name, so the file exists and loads but its
    // checksum differs.
    ASSERT_EQ(run({"--quiet"}, "use \"brush\"\nmask-paint 500,500\nmask-save \"mask.png\"\n").status, 0);
    // replay() also expects status 0, so a changed file is a warning and does not stop the replay.
    const cli_result replayed = replay();
    EXPECT_NE(replayed.out.find("mask-load: " + at("mask.png").string() + " is not the file the session read (crc32 "),
              std::string::npos)
        << replayed.out;
}

TEST_F(cli_session, AReplayWarnsWhenAFileItReadHasChanged)
{
    write_file(at("run.ts"), session_script);
    ASSERT_EQ(run({"--quiet", "--seed", "3", "run.ts"}).status, 0);
    // Seed 4 in place of 3 gives middle.hm other heights, while it remains a heightmap that opens.
    ASSERT_EQ(run({"--quiet", "--seed", "4", "--save", "middle.hm"}, "use \"cf-builder\"\napply\n").status, 0);
    const cli_result replayed = replay();
    EXPECT_NE(replayed.out.find("opening heightmap file.\nopen: " + at("middle.hm").string() +
                                " is not the file the session read (crc32 "),
              std::string::npos)
        << replayed.out;
}

TEST_F(cli_session, StartingFilesAreStepsOfTheSessionToo)
{
    ASSERT_EQ(run({"--quiet", "--seed", "5", "--save", "start.hm"}, "use \"cf-builder\"\napply\n").status, 0);
    // start.hm comes in by option and not by a script line. As replay() passes no --open, the
    // session itself has to hold that step.
    const cli_result made = run({"--quiet", "--open", "start.hm", "--save", "end.hm"},
                                "use \"rain-erode\"\nset \"num-iterations\" = 1\napply\nsave-session \"session.ts\"\n");
    ASSERT_EQ(made.status, 0) << made.err;
    replay();
    EXPECT_TRUE(read_file(at("replay.hm")) == read_file(at("end.hm")));
}

// A replay from vellacor-cli's own start makes the new terrain at its size.
TEST_F(cli_session, ANewTerrainIsReplayedAtItsSize)
{
    // The first run is at the default size, so the session has to change size midway. The second
    // apply still uses cf-builder, with no new use line.
    const cli_result made = run({"--quiet", "--seed", "3", "--save", "end.hm"},
                                "use \"cf-builder\"\napply\nnew-terrain 256x128\nset \"num-iterations\" = 30\napply\n"
                                "save-session \"session.ts\"\n");
    ASSERT_EQ(made.status, 0) << made.err;
    const std::string session = read_file(at("session.ts"));
    EXPECT_NE(session.find("\nnew-terrain 256x128\n"), std::string::npos) << session;
    replay();
    const std::string end = read_file(at("end.hm"));
    // Two 4-byte sides, then 4 bytes for each height: 8 + 4 * 32768 = 131080.
    EXPECT_EQ(end.size(), 8u + 4u * 256 * 128);
    EXPECT_TRUE(read_file(at("replay.hm")) == end);
}

TEST_F(cli_session, AStartOfAnotherSizeIsReplayedAtThatSize)
{
    const cli_result made = run({"--quiet", "--seed", "3", "--size", "128x256", "--save", "end.hm"},
                                "use \"cf-builder\"\napply\nsave-session \"session.ts\"\n");
    ASSERT_EQ(made.status, 0) << made.err;
    replay();
    const std::string end = read_file(at("end.hm"));
    // A 256x128 terrain would have the same length, so it is the comparison below, header
    // included, that tells the sides apart.
    EXPECT_EQ(end.size(), 8u + 4u * 128 * 256);
    EXPECT_TRUE(read_file(at("replay.hm")) == end);
}

TEST_F(cli_session, AnImportInARangeIsReplayedInThatRange)
{
    // The range is given only when the file is imported, and replay() passes none, so it has to be
    // on the session's import line.
    ASSERT_EQ(run({"--quiet", "--seed", "5", "--export", "start.r16"}, "use \"cf-builder\"\napply\n").status, 0);
    const cli_result made = run({"--quiet", "--import", "start.r16", "--import-range", "10.5,700", "--save", "end.hm"},
                                "save-session \"session.ts\"\n");
    ASSERT_EQ(made.status, 0) << made.err;
    // The text begins at the end of the path, which leaves the directory out of the check.
    EXPECT_NE(read_file(at("session.ts")).find("start.r16\" range 10.5,700 # crc32 "), std::string::npos)
        << read_file(at("session.ts"));
    replay();
    EXPECT_TRUE(read_file(at("replay.hm")) == read_file(at("end.hm")));
}

TEST_F(cli_session, AFailedCommandIsAFailedLineNamedWithItsScriptAndLine)
{
    // The bad line comes second so that the 2 in run.ts:2 is a real line count and not a default
    // of 1.
    write_file(at("run.ts"), "smooth\nopen \"missing.hm\"\nsmooth\n");
    const cli_result failed = run({"--quiet", "run.ts"});
    EXPECT_EQ(failed.status, 1);
    // The whole output is compared, so nothing may be printed after the failure; the script name
    // and line go to the error output only.
    EXPECT_EQ(failed.out, "opening heightmap file.\nopen: cannot open missing.hm: No such file or directory\n");
    EXPECT_NE(failed.err.find("run.ts:2: open: cannot open missing.hm: No such file or directory\n"), std::string::npos)
        << failed.err;
}

} // namespace
