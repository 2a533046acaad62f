/*
 * Checks how a file given at startup is handled: its extension picks an action, then the file is
 * run, opened or reported in the console. The fixture marks one terrain cell with a known height,
 * so a test can tell whether the terrain was changed. Waiting for the prompt keeps one file's work
 * from running into the next.
 */
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>

#include "editor_fixture.h"
#include "shell/startup_file.h"
#include "support/scratch_dir.h"

namespace
{

using v_gui::startup_action;

// The table pins the edge cases: a dot in a folder name does not count (dir.ts/terrain is a
// heightmap), upper case matches too (RAW.R16), and no extension means a heightmap.
TEST(StartupFile, ExtensionChoosesTheAction)
{
    const struct {
        const char *path;
        startup_action action;
    } cases[] = {
        {"terrain.hm", startup_action::open_heightmap},     {"no-extension", startup_action::open_heightmap},
        {"dir.ts/terrain", startup_action::open_heightmap}, {"grey.png", startup_action::import_exchange},
        {"RAW.R16", startup_action::import_exchange},       {"floats.r32", startup_action::import_exchange},
        {"grey.pgm", startup_action::import_exchange},      {"/some/where/mountain.ts", startup_action::run_script},
    };
    for (const auto &c : cases)
        EXPECT_EQ(v_gui::startup_action_for(c.path), c.action) << c.path;
}

class ThreadedStartupFile : public editor_test
{
  protected:
    ThreadedStartupFile()
    {
        // The lock keeps the script thread out while the marker is written, and is released when
        // the constructor ends.
        std::lock_guard idle(terrainscript::scriptengine()->lock);
        hfMgr()->sample(5, 7) = 42.0f;
    }

    // Starts the editor with `file`, waits until the console shows `expected`,
    // then for the prompt to come back.
    void start_with(const std::filesystem::path &file, const std::string &expected)
    {
        v_gui::start_with_file(window, file.string());
        EXPECT_TRUE(gui_test::eventually([&] { return console_has(expected); })) << file << "\n" << console().text();
        ASSERT_TRUE(gui_test::eventually([&] { return prompt_back(); })) << console().text();
    }

    bool console_has(const std::string &text) { return console().text().find(text) != std::string::npos; }

    scratch_dir dir{"vellacor-startup-"};
};

TEST_F(ThreadedStartupFile, ScriptFileRunsEveryLineInTheConsole)
{
    // Empty and blank lines sit between the commands and must not stop the run.
    std::ofstream(dir.at("raise.ts")) << "use \"cf-builder\"\n\n  \nset \"num-iterations\" = 3\napply";
    start_with(dir.at("raise.ts"), "running terrainscript file: " + dir.at("raise.ts").string() + "\n");
    EXPECT_NE(height_at(5, 7), 42.0f) << "the last line, without a line feed, ran too";
    EXPECT_TRUE(shows("\ncommand: ")) << console().text();
}

TEST_F(ThreadedStartupFile, UnreadableFilesAreReportedAndLeaveTheTerrain)
{
    std::filesystem::create_directory(dir.at("folder.ts"));
    std::ofstream(dir.at("short.hm")) << "tiny";
    std::ofstream(dir.at("short.r16")) << "abc";
    // The console text accumulates over the cases, so each report has to differ from the earlier
    // ones to be proof of its own case.
    const struct {
        std::filesystem::path file;
        std::string report;
    } cases[] = {
        {dir.at("missing.ts"), "vellacor: cannot read " + dir.at("missing.ts").string() + ": No such file"},
        {dir.at("folder.ts"), "vellacor: cannot read " + dir.at("folder.ts").string() + ": Is a directory"},
        {dir.at("short.hm"), "beWindow::open: cannot open " + dir.at("short.hm").string()},
        {dir.at("missing.hm"), "beWindow::open: cannot open " + dir.at("missing.hm").string()},
        {dir.at("short.r16"), "beWindow::import: "},
    };
    for (const auto &c : cases) {
        start_with(c.file, c.report);
        EXPECT_EQ(height_at(5, 7), 42.0f) << c.file;
    }
}

} // namespace
