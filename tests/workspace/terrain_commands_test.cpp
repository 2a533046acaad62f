/*
 * Drives the terrain commands with script lines and checks the text they print together with the
 * heights, undo history, files and random numbers they leave behind. The fixture joins a working
 * set, an edit history that observes it and the commands acting on both. Tests make a terrain step
 * with fault, run a line through output_of and compare the captured text, often in full, so a
 * changed message breaks them. The float tests at the end need no fixture: they turn floats into
 * session text and back and compare bit patterns.
 */
#include <bit>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/clock_seed.h"
#include "platform/conversions.h"
#include "platform/random_state.h"
#include "support/scratch_dir.h"
#include "support/view_session.h"
#include "workspace/script_reader.h"
#include "workspace/session_lines.h"
#include "workspace/terrain_commands.h"

namespace
{

// The sizes are compared first, so memcmp runs only when both maps hold the same number of
// samples. Comparing bytes is stricter than == on floats: 0.0 and -0.0 differ, while a NaN equals
// an identical NaN.
bool same_bits(const terrainutil::heightfield &a, const terrainutil::heightfield &b)
{
    return a.width() == b.width() && a.height() == b.height() &&
           std::memcmp(a.data(), b.data(), sizeof(float) * a.width() * a.height()) == 0;
}

// The working set with its history and the terrain commands, as vellacor-cli builds them.
class terrain_commands_test : public view_session
{
  protected:
    terrain_commands_test() { set.control.set_observer(&history); }
    // Members are destroyed in reverse order, history before set, so the observer is detached here
    // while both still exist. Otherwise set.control would keep a pointer to a destroyed history.
    ~terrain_commands_test() override { set.control.set_observer(nullptr); }

    std::string path(const std::string &name) const { return scratch.at(name).string(); }

    // Runs `line` and returns what it printed.
    std::string output_of(const std::string &line)
    {
        // Drops whatever earlier lines printed, so the text returned below belongs to this line
        // alone.
        take_out();
        run(line);
        return take_out();
    }

    // Makes one step in the history, although it takes four script lines: the tests below count
    // one entry in effect after one call. The closing release leaves no object selected for the
    // lines that follow.
    void fault(int iterations)
    {
        run("use \"cf-builder\"");
        run("set \"num-iterations\" = " + std::to_string(iterations));
        run("apply");
        run("release");
    }

    scratch_dir scratch{"vellacor-commands-"};
    v_gui::working_set set{view};
    v_gui::edit_history history{{}, {}, true};
    // Takes set and history, so it has to stay declared after them: members are initialised in
    // declaration order.
    v_gui::terrain_commands commands{set, history};

  private:
    v_gui::headless_view view;
};

// The "#" that begins a comment is asked about like a command name, so it needs a usage text too.
// The text must end in a line break.
TEST_F(terrain_commands_test, HelpShowsTheUsageOfEveryCommand)
{
    for (const char *keyword : {"smooth", "open", "save", "import", "export", "export-image", "undo", "redo", "seed",
                                "random-state", "run", "save-session", "#"}) {
        const std::string shown = output_of(std::string("help ") + keyword);
        EXPECT_TRUE(shown.starts_with(std::string("usage: ") + keyword)) << shown;
        EXPECT_TRUE(shown.ends_with("\n")) << keyword;
    }
}

struct refused_line {
    std::string line;     // DIR stands for the scratch folder
    std::string expected; // the start of what it prints, DIR likewise
};

TEST_F(terrain_commands_test, MissingUnreadableAndRefusedFilesAreNamedAndLeaveTheTerrain)
{
    // Gives the terrain uneven heights and the history one step, so that a refused line which
    // reset either would be noticed.
    fault(10);
    const terrainutil::heightfield before = *set.hf;
    std::ofstream(path("short.hm")) << "tiny";
    std::ofstream(path("odd.r16")) << "abc";
    std::filesystem::create_directory(path("folder"));
    // Each line is paired with the start of its output only, which leaves the system's own wording
    // after the last colon open. Several cases sit just past a limit: 32768 is a power of two but
    // above 16384, and 4294967296 is one more than the largest seed. The 256 zeros are all hex
    // digits and still refused, so being readable as hex is not enough for a state.
    const std::vector<refused_line> cases{
        {"open \"DIR/missing.hm\"", "opening heightmap file.\nopen: cannot open DIR/missing.hm: No such file"},
        {"open \"DIR/short.hm\"", "opening heightmap file.\nopen: cannot open DIR/short.hm: the file is shorter"},
        {"open \"DIR/folder\"", "opening heightmap file.\nopen: cannot open DIR/folder: "},
        {"import \"DIR/missing.png\"", "importing heightmap from: missing.png\nimport: cannot import DIR/missing.png"},
        {"import \"DIR/odd.r16\"", "importing heightmap from: odd.r16\nimport: cannot import DIR/odd.r16: "},
        {"save \"DIR/missing/x.hm\"", "saving heightmap to: x.hm\nsave: cannot write DIR/missing/x.hm: "},
        {"export \"DIR/missing/x.r16\"", "exporting heightmap to: x.r16\nexport: cannot export DIR/missing/x.r16: "},
        {"export \"DIR/x.xyz\"", "exporting heightmap to: x.xyz\nexport: cannot export DIR/x.xyz: "},
        {"export \"DIR/x.r16\" bits 8", "export: unknown option \"bits 8\"\n"},
        {"export-image \"DIR/missing/x.png\"",
         "exporting image to: x.png\nexport-image: cannot write DIR/missing/x.png"},
        {"run \"DIR/missing.ts\"", "run: cannot read DIR/missing.ts: No such file or directory\n"},
        {"run \"DIR/folder\"", "run: cannot read DIR/folder: Is a directory\n"},
        {"save-session \"DIR/missing/s.ts\"", "saving session to: s.ts\nsave-session: cannot write DIR/missing/s.ts"},
        {"save-session \"DIR/folder\"", "saving session to: folder\nsave-session: cannot write DIR/folder: "},
        {"open DIR/x.hm", "open: the operand must be given in quotation marks (see help open)\n"},
        {"new-terrain 100", "new-terrain: needs N or WxH, each a power of two from 64 to 16384, not \"100\" (see help "
                            "new-terrain)\n"},
        {"new-terrain 32768x64", "new-terrain: needs N or WxH, each a power of two from 64 to 16384, not "
                                 "\"32768x64\" (see help new-terrain)\n"},
        {"save \"\"", "save: the operand must be given in quotation marks (see help save)\n"},
        {"save \"DIR/x.hm\" now", "save: \"now\" after the operand is not understood\n"},
        {"smooth everything", "smooth: takes no operand\n"},
        {"seed -1", "seed: \"-1\" is not a whole number from 0 to 4294967295\n"},
        {"seed 4294967296", "seed: \"4294967296\" is not a whole number from 0 to 4294967295\n"},
        {"seed", "seed: \"\" is not a whole number from 0 to 4294967295\n"},
        {"random-state \"abc\"", "random-state: not a state of the random numbers; they are left as they were\n"},
        {"random-state \"" + std::string(256, '0') + "\"",
         "random-state: not a state of the random numbers; they are left as they were\n"},
        {"redo", "redo: nothing to redo\n"},
        {"undo 0", "undo: \"0\" is not a count of steps (1 or more)\n"},
        {"undo two", "undo: \"two\" is not a count of steps (1 or more)\n"},
    };
    // Applied to the line and to the expected text alike, so both name the same folder. The search
    // starts from the front after each replacement, so the folder's path must not itself contain
    // DIR.
    const auto in_dir = [&](std::string text) {
        for (std::string::size_type at; (at = text.find("DIR")) != std::string::npos;)
            text.replace(at, 3, scratch.path().string());
        return text;
    };
    for (const refused_line &c : cases) {
        // The terrain is compared after every case and not once at the end, so a failure names the
        // line that caused it.
        const std::string shown = output_of(in_dir(c.line));
        EXPECT_TRUE(shown.starts_with(in_dir(c.expected))) << c.line << "\nprinted: " << shown;
        EXPECT_TRUE(same_bits(*set.hf, before)) << c.line;
    }
    EXPECT_EQ(history.lines_in_effect().size(), 1u) << "no refused line made a step";
    // These three are the entries the test made itself; x.hm, x.r16 or x.xyz here would mean a
    // refused line had written something.
    EXPECT_EQ(scratch.entries(), (std::vector<std::string>{"folder", "odd.r16", "short.hm"}))
        << "no failed write left a file";
}

// Three steps are made: two faults and a smooth. Undoing 2 leaves one in effect, and redo brings
// back the second, whose heights were kept in two. Then redo 5 finds 1 step left and undo 9 finds
// 3. A count that is too large is carried out as far as it goes and then reported, not refused.
TEST_F(terrain_commands_test, UndoAndRedoTakeCountsAndSayHowFarTheyGot)
{
    fault(5);
    fault(6);
    const terrainutil::heightfield two = *set.hf;
    run("smooth");
    EXPECT_EQ(output_of("undo 2"), "");
    EXPECT_EQ(output_of("redo"), "");
    EXPECT_TRUE(same_bits(*set.hf, two));
    EXPECT_EQ(output_of("redo 5"), "redo: only 1 of 5 steps to redo\n");
    EXPECT_EQ(output_of("undo 9"), "undo: only 3 of 9 steps to undo\n");
    EXPECT_EQ(output_of("undo"), "undo: nothing to undo\n");
    EXPECT_TRUE(history.lines_in_effect().empty());
}

TEST_F(terrain_commands_test, SeedSeedsTheGeneratorAndTheClockSeedsThatFollow)
{
    // The largest seed is used so that the next clock seed has to wrap: 4294967295 + 1 is 0 modulo
    // 2^32. The first draw is taken before srandom restarts the generator with the same number,
    // and the two draws must agree.
    run("seed 4294967295");
    const long first = ::random();
    ::srandom(4294967295u);
    EXPECT_EQ(first, ::random());
    // next_clock_seed only looks at the coming value, so the first clock_seed call still returns
    // it; that call then moves on to the next.
    EXPECT_EQ(platform::next_clock_seed(), 4294967295u) << "peeking takes nothing";
    EXPECT_EQ(platform::clock_seed(), 4294967295u);
    EXPECT_EQ(platform::clock_seed(), 0u) << "N + k modulo 2^32";
}

TEST_F(terrain_commands_test, RandomStatePutsTheDrawsBackWhereTheyWere)
{
    ::srandom(99);
    // Moves the generator well past its starting point, so a line that merely restored the seed
    // would fail the comparison below.
    for (int i = 0; i < 1000; ++i)
        ::random();
    // The state has to be saved before the 50 draws: running the line then rewinds to this point,
    // and the same 50 numbers must come again.
    const std::string line = "random-state \"" + platform::hex_text(platform::save_random_state()) + "\"";
    std::vector<long> drawn(50);
    for (long &d : drawn)
        d = ::random();
    EXPECT_EQ(output_of(line), "");
    for (long d : drawn)
        EXPECT_EQ(::random(), d);
}

TEST_F(terrain_commands_test, RunReadsAScriptLineByLineAndBoundsItsNesting)
{
    // Covers an empty line, one of blanks ending in a carriage return, a command ending in one,
    // and a last line with no break.
    std::ofstream(path("lines.ts")) << "use \"rain-erode\"\n\n \t\r\nset \"num-iterations\" = 3\r\nrelease";
    EXPECT_EQ(output_of("run \"" + path("lines.ts") + "\""),
              "Selected \"rain-erode\"\nObject \"rain-erode\" was released.\n")
        << "blank lines skipped, the last line without a break run";
    // The script has already released the object, but the property keeps the value set on it, so
    // it can be read from the object manager.
    std::int32_t iterations = 0;
    terrainscript::objectmgr()->get_int_property("rain-erode", "num-iterations", &iterations);
    EXPECT_EQ(iterations, 3);

    // The second line is longest_line + 1 blanks and an x, two bytes over the limit. The first
    // line has run by then, so its selection stands.
    std::ofstream(path("long.ts")) << "use \"rain-erode\"\n"
                                   << std::string(v_gui::script_reader::longest_line + 1, ' ') << "x\nrelease\n";
    EXPECT_EQ(output_of("run \"" + path("long.ts") + "\""),
              "Selected \"rain-erode\"\nrun: " + path("long.ts") +
                  ":2: the line is longer than 1048576 bytes; the rest is not run\n")
        << "nothing after the overlong line runs";
    // The script stopped before its own release, so rain-erode is still selected. Without this,
    // the next script would release it and print a different message.
    run("release");

    std::ofstream(path("self.ts")) << "# runs itself\nrun \"" << path("self.ts") << "\"\nrelease\n";
    // Only the innermost run is refused, and that does not stop the scripts that called it. With a
    // limit of 16 there is one refusal, then 16 release lines, one from each script on its way
    // out, each finding nothing selected.
    std::string expected = "run: cannot run " + path("self.ts") + ": scripts are nested more than 16 deep\n";
    for (int depth = 0; depth < v_gui::run_depth_limit; ++depth)
        expected += "engine::releaseobject: could not release because there is no object selected!\n";
    EXPECT_EQ(output_of("run \"" + path("self.ts") + "\""), expected);
}

TEST_F(terrain_commands_test, OpenWarnsWhenTheFileIsNotTheOneTheSessionRead)
{
    fault(8);
    run("save \"" + path("a.hm") + "\"");
    const std::string recorded = v_gui::file_step_lines("open", path("a.hm"));
    EXPECT_EQ(recorded.find("open \"" + path("a.hm") + "\" # crc32 "), 0u) << recorded;
    EXPECT_EQ(output_of(recorded), "opening heightmap file.\n");

    const terrainutil::heightfield saved = *set.hf;
    // The recorded line ends in eight checksum digits and one closing character, so the digits
    // start nine from the end.
    const std::string crc = recorded.substr(recorded.size() - 9, 8);
    // Picks a checksum certain to differ from the real one, even if that happens to be all zeros.
    const std::string other = crc == "00000000" ? "00000001" : "00000000";
    EXPECT_EQ(output_of("open \"" + path("a.hm") + "\" # crc32 " + other),
              "opening heightmap file.\nopen: " + path("a.hm") + " is not the file the session read (crc32 " + other +
                  ", now " + crc + ")\n");
    EXPECT_TRUE(same_bits(*set.hf, saved)) << "it is opened all the same";
}

// Floats as a session writes them come back through an assignment bit for bit.
TEST(float_text, EveryFloatReadsBackAsTheSameBitsWithAPoint)
{
    const auto read_back = [](const std::string &text) {
        return platform::narrow_to_float(std::strtod(text.c_str(), nullptr));
    };
    // Hand-picked edges: negative zero, the largest float, the smallest subnormal and the smallest
    // normal one. 16777217 is 2^24 + 1, which a float cannot hold, so it is stored as 16777216.
    std::vector<float> values{0.1f,   6.0f,        -0.0f, 1e-7f, 3.4028235e38f, 1.4e-45f,   1.17549435e-38f,
                              100.0f, 16777217.0f, 0.3f,  1e10f, -2.5e-20f,     123456.789f};
    // The fixed seed gives the same 200000 bit patterns on every run, so a failure can be
    // repeated.
    std::mt19937 bits(7);
    for (int i = 0; i < 200000; ++i)
        values.push_back(std::bit_cast<float>(static_cast<std::uint32_t>(bits())));
    for (float v : values) {
        // NaNs are left to the next test, which checks their sign and payload.
        if (std::isnan(v))
            continue;
        const std::string text = v_gui::float_text(v);
        ASSERT_NE(text.find('.'), std::string::npos) << text;
        // Bits are compared because == would accept 0.0 for -0.0.
        ASSERT_EQ(std::bit_cast<std::uint32_t>(read_back(text)), std::bit_cast<std::uint32_t>(v)) << text;
    }
    EXPECT_EQ(v_gui::float_text(6.0f), "6.0");
    EXPECT_EQ(v_gui::float_text(1e-7f), "1.0e-07");
    // strtod reads "-inf" and stops at ".0", so the added point does not disturb reading back.
    EXPECT_EQ(v_gui::float_text(-std::numeric_limits<float>::infinity()), "-inf.0");
}

// A property that is not a number keeps its sign and payload through a
// session: a run on heights that are none already passes them on.
TEST(float_text, NotANumberReadsBackWithItsSignAndPayload)
{
    const auto read_back = [](const std::string &text) {
        return platform::narrow_to_float(std::strtod(text.c_str(), nullptr));
    };
    // All six have the quiet bit 0x00400000 set, since converting a signalling NaN between float
    // and double can set that bit and change the pattern. They vary the sign and payload, from
    // none to every bit.
    for (const std::uint32_t bits : {0x7fc00000u, 0xffc00000u, 0x7fc00001u, 0x7fffffffu, 0xffd23456u, 0x7fe00000u}) {
        const std::string text = v_gui::float_text(std::bit_cast<float>(bits));
        ASSERT_NE(text.find('.'), std::string::npos) << text;
        EXPECT_EQ(std::bit_cast<std::uint32_t>(read_back(text)), bits) << text;
    }
    EXPECT_EQ(v_gui::float_text(std::bit_cast<float>(0x7fc00000u)), "nan.0");
    EXPECT_EQ(v_gui::float_text(std::bit_cast<float>(0xffc00000u)), "-nan.0");
}

} // namespace
