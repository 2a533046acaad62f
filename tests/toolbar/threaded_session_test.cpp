#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "palette_fixture.h"
#include "shell/be_window.h"
#include "support/scratch_dir.h"

namespace
{

std::string read_bytes(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A session of the editor, driven as a user drives it, saved as a script.
// Every wait is long: the runs take seconds in sanitizer builds.
class ThreadedEditorSession : public palette_test
{
  protected:
    static constexpr int guard_ms = 60000;

    void wait_for_script_thread()
    {
        auto done = std::make_shared<std::atomic<bool>>(false);
        window.scripts().post_task([done] { *done = true; });
        ASSERT_TRUE(gui_test::eventually([&] { return done->load(); }, guard_ms));
        QCoreApplication::processEvents();
    }

    void enter(const std::string &line)
    {
        ASSERT_TRUE(gui_test::eventually([&] { return prompt_back(); }, guard_ms)) << console().text();
        QTest::keyClicks(&console(), QString::fromStdString(line));
        QTest::keyClick(&console(), Qt::Key_Return);
        ASSERT_TRUE(gui_test::eventually([&] { return prompt_back(); }, guard_ms)) << console().text();
    }

    // A menu's file action, as its panel hands it on, and its line run to the end.
    void file_action(std::uint32_t what, const std::string &name)
    {
        platform::message m(what);
        m.add_string(what == v_gui::open_what ? "refs" : "path", scratch.at(name).string());
        window.MessageReceived(m);
        finish("command: ");
    }

    void save_as(const std::string &name)
    {
        platform::message m(v_gui::save_what);
        m.add_string("directory", scratch.path().string());
        m.add_string("name", name);
        window.MessageReceived(m);
        finish("saving heightmap to: " + name + "\n");
    }

    void finish(const std::string &shown)
    {
        wait_for_script_thread();
        ASSERT_TRUE(gui_test::eventually([&] { return prompt_back() && shows(shown); }, guard_ms)) << console().text();
    }

    void trigger(QAction *action)
    {
        ASSERT_TRUE(gui_test::eventually([&] { return action->isEnabled(); }, guard_ms))
            << action->text().toStdString();
        action->trigger();
        wait_for_script_thread();
        ASSERT_TRUE(gui_test::eventually([&] { return prompt_back(); }, guard_ms)) << console().text();
    }

    scratch_dir scratch{"vellacor-session-"};
};

// The steps that draw random numbers come after the open, which would
// otherwise hide them; the undone faults before the fractal deposit drew from
// the sequence the deposit continues.
TEST_F(ThreadedEditorSession, TheSavedScriptRebuildsTheTerrainInVellacorCli)
{
    // Console lines, saved and smoothed, and the saved file opened again.
    enter("use \"cf-builder\"");
    enter("set \"num-iterations\" = 30");
    enter("apply");
    save_as("middle.hm");
    QTest::keyClick(&console(), Qt::Key_S, Qt::AltModifier);
    finish("command: smooth\ncommand: ");
    file_action(v_gui::open_what, "middle.hm");
    ASSERT_TRUE(shows("command: open \"" + scratch.at("middle.hm").string() + "\"\nopening heightmap file.\ncommand: "))
        << console().text();

    // A palette pick, a slider write, and a double click on the terrain.
    call_up();
    select("ridge erode");
    open_editor("ridge erode", "erosion-depth");
    editor().text_field->selectAll();
    QTest::keyClicks(editor().text_field, "2.5");
    QTest::keyClick(editor().text_field, Qt::Key_Return);
    wait_for_script_thread();
    ASSERT_EQ(float_property("ridge-erode", "erosion-depth"), 2.5f);
    QTest::mouseClick(list().viewport(), Qt::RightButton, {}, centre_of(tool("ridge erode")));
    QTest::mouseDClick(window.view, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    ASSERT_TRUE(gui_test::eventually([&] { return prompt_back() && shows("[1] done\ncommand: "); }, guard_ms))
        << console().text();

    // A peak from the clock's seed by a double click in the palette, taken back and made again.
    call_up();
    double_click(tool("collagen/faulting (peak)"));
    ASSERT_TRUE(gui_test::eventually([&] { return shows("command: apply\n"); }, guard_ms)) << console().text();
    finish("command: ");
    trigger(window.undo_action);
    trigger(window.redo_action);

    enter("use \"cf-builder\"");
    enter("apply");
    trigger(window.undo_action);
    QTest::keyClick(&console(), Qt::Key_S, Qt::AltModifier);
    finish("command: smooth\ncommand: ");
    QTest::keyClick(&console(), Qt::Key_S, Qt::AltModifier);
    finish("command: smooth\ncommand: ");
    trigger(window.undo_action);
    enter("use \"fractal-deposit\"");
    enter("apply");
    enter("use \"rain-erode\"");
    enter("set \"num-iterations\" = 1");
    enter("apply");
    enter("release");

    save_as("end.hm");
    file_action(v_gui::save_session_what, "session.ts");
    const std::string session = read_bytes(scratch.at("session.ts"));
    ASSERT_TRUE(session.starts_with("# vellacor ")) << session;

    const std::string replay = "cd '" + scratch.path().string() +
                               "' && '" VELLACOR_CLI "' --quiet --save replay.hm session.ts >replay.out 2>&1";
    ASSERT_EQ(std::system(replay.c_str()), 0) << read_bytes(scratch.at("replay.out"));
    EXPECT_TRUE(read_bytes(scratch.at("replay.hm")) == read_bytes(scratch.at("end.hm"))) << session;
}

} // namespace
