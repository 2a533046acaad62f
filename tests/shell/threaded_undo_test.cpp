/*
 * Tests the editor's undo history from the outside: commands go in through console lines, posted
 * messages, keys and menu actions, and the results are read back as menu labels, console text and
 * exact terrain copies. Work is done on the script thread while labels and buttons change on the
 * GUI side, so the tests poll for those before they compare heights. Many tests begin with
 * roughen(), which leaves uneven ground and one step named cf-builder. That step is the label to
 * fall back to once the step under test is undone.
 */
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QSettings>

#include "history_fixture.h"
#include "shell/status_window.h"
#include "support/tool_fixture.h"
#include "terrain/rain_sweep.h"
#include "view/dispatch.h"

namespace
{

using ThreadedEditorHistory = editor_history_test;

TEST_F(ThreadedEditorHistory, ConsoleRunIsUndoneAndRedoneBitForBit)
{
    EXPECT_EQ(undo_text(), "&Undo");
    EXPECT_FALSE(window.undo_action->isEnabled());
    EXPECT_FALSE(window.redo_action->isEnabled());
    // This makes a step of its own, so undoing the rain run later leaves "&Undo cf-builder" and
    // not the bare "&Undo" checked above.
    roughen();
    const terrainutil::heightfield before = terrain();
    enter("use \"rain-erode\"");
    enter("set \"num-iterations\" = 1");
    enter("apply");
    const terrainutil::heightfield after = terrain();
    // If the run changed nothing, the undo and redo comparisons below would pass without proving
    // anything, so the test stops here.
    ASSERT_FALSE(same_heights(before, after));
    ASSERT_TRUE(gui_test::eventually([&] { return undo_text() == "&Undo rain-erode"; })) << undo_text();
    EXPECT_TRUE(window.undo_action->isEnabled());

    undo();
    ASSERT_TRUE(gui_test::eventually([&] { return redo_text() == "&Redo rain-erode"; })) << redo_text();
    EXPECT_TRUE(same_heights(terrain(), before));
    EXPECT_EQ(undo_text(), "&Undo cf-builder");
    ASSERT_TRUE(gui_test::eventually([] { return !hfMgr()->dirty; })) << "the view re-shades after an undo";

    redo();
    ASSERT_TRUE(gui_test::eventually([&] { return undo_text() == "&Undo rain-erode"; })) << undo_text();
    EXPECT_TRUE(same_heights(terrain(), after));
    // With the only undone step redone, the redo side is empty again: the action is disabled and
    // its label loses the name.
    EXPECT_FALSE(window.redo_action->isEnabled());
    EXPECT_EQ(redo_text(), "&Redo");
}

TEST_F(ThreadedEditorHistory, DoubleClickRunIsOneStep)
{
    roughen();
    const terrainutil::heightfield before = terrain();
    enter("use \"ridge-deposit\"");
    QTest::mouseDClick(&view(), Qt::LeftButton, Qt::NoModifier, QPoint(200, 200));
    // The run is started by the mouse and not by enter(), so the test itself has to wait for the
    // done line and the prompt before it reads the terrain.
    ASSERT_TRUE(gui_test::eventually([&] { return shows("[1] done\ncommand: "); })) << console().text();
    ASSERT_TRUE(gui_test::eventually([&] { return undo_text() == "&Undo ridge-deposit"; })) << undo_text();
    ASSERT_FALSE(same_heights(terrain(), before));

    trigger_undo();
    ASSERT_TRUE(gui_test::eventually([&] { return undo_text() == "&Undo cf-builder"; })) << undo_text();
    EXPECT_TRUE(same_heights(terrain(), before));
}

TEST_F(ThreadedEditorHistory, OpenIsOneStepNamedByTheFile)
{
    roughen();
    const terrainutil::heightfield saved = terrain();
    platform::message save(v_gui::save_what);
    save.add_string("directory", dir.string());
    save.add_string("name", "hill & dale.hf");
    window.MessageReceived(save);
    // The save has to finish before the next apply, or the file could hold the changed terrain
    // instead of the one kept in saved.
    ASSERT_TRUE(gui_test::eventually([&] { return prompt_back(); }));
    // Moves the terrain away from the saved file, so that opening it has something to change and
    // the undo has something to restore.
    enter("apply");
    const terrainutil::heightfield changed = terrain();

    post(v_gui::open_what, dir / "hill & dale.hf");
    // Qt menus take a single ampersand as a shortcut marker, so the file name "hill & dale.hf"
    // must appear in the label with its ampersand doubled.
    ASSERT_TRUE(gui_test::eventually([&] { return undo_text() == "&Undo open hill && dale.hf"; })) << undo_text();
    EXPECT_TRUE(same_heights(terrain(), saved));
    trigger_undo();
    ASSERT_TRUE(gui_test::eventually([&] { return redo_text() == "&Redo open hill && dale.hf"; })) << redo_text();
    EXPECT_TRUE(same_heights(terrain(), changed));

    std::ofstream(dir / "short.hf") << "tiny";
    post(v_gui::open_what, dir / "short.hf");
    // A refused open leaves both labels as they were, so there is no change to poll for. Waiting
    // for the script thread makes sure the open was tried before the labels are checked.
    wait_for_script_thread();
    EXPECT_EQ(undo_text(), "&Undo cf-builder") << "a refused open makes no step";
    // The redo entry must survive as well: a new step would have replaced it, so its presence
    // shows that the failed open never touched the history.
    EXPECT_EQ(redo_text(), "&Redo open hill && dale.hf");
}

TEST_F(ThreadedEditorHistory, SmoothIsOneStep)
{
    roughen();
    const terrainutil::heightfield before = terrain();
    // The key goes to the console, so the shortcut has to work while the focus is where commands
    // are typed.
    QTest::keyClick(&console(), Qt::Key_S, Qt::AltModifier);
    ASSERT_TRUE(gui_test::eventually([&] { return undo_text() == "&Undo smooth"; })) << undo_text();
    undo();
    ASSERT_TRUE(gui_test::eventually([&] { return undo_text() == "&Undo cf-builder"; })) << undo_text();
    EXPECT_TRUE(same_heights(terrain(), before));
}

TEST_F(ThreadedEditorHistory, StepsBeyondTheMemorySettingAreDroppedAndSaidSo)
{
    window.history_memory_panel->setIntValue(1);
    window.history_memory_panel->open();
    window.history_memory_panel->accept();
    // Read through a separate QSettings object, which shows that accepting the panel stored the
    // value and did not just change it in the window.
    EXPECT_EQ(QSettings("vellacor", "vellacor").value(v_gui::history_memory_key).toInt(), 1);
    // The 4 MiB terrain is not copied for a step beyond the 1 MiB setting.
    roughen();
    // The terrain is 1024 x 1024 floats of 4 bytes, which is 4,194,304 bytes or 4 MiB, against a
    // budget of 1 MiB. The refusal is printed after the command is echoed.
    EXPECT_NE(console().text().find("command: apply\nundo history: cf-builder would keep 4 MiB, more than the 1 MiB "
                                    "budget; it cannot be undone, nor anything before it\n"),
              std::string::npos)
        << console().text();
    // The bare "&Undo" was also the label before the run, so polling for it alone could succeed
    // too early. The script thread is waited for first.
    wait_for_script_thread();
    ASSERT_TRUE(gui_test::eventually([&] { return undo_text() == "&Undo"; })) << undo_text();
    EXPECT_FALSE(window.undo_action->isEnabled());
}

TEST_F(ThreadedEditorHistory, EscCancelsTheRunAndPutsTheTerrainBack)
{
    roughen();
    const terrainutil::heightfield before = terrain();
    // The run does not end by itself, so the checks on the status bar and the disabled undo can be
    // made while it is surely still in progress.
    start_endless_rain();
    EXPECT_GT(status.width(), status.status_view->width()) << "the bar keeps its width beside the button";
    EXPECT_FALSE(window.undo_action->isEnabled()) << "an undo now would take back the run once it ends";
    gui_test::screenshot(status, "status-cancel");

    QTest::keyClick(&console(), Qt::Key_Escape);
    ASSERT_TRUE(gui_test::eventually([&] { return prompt_back(); })) << console().text();
    EXPECT_TRUE(shows("rain-erode cancelled; the terrain is as it was\ncommand: ")) << console().text();
    // The run may have altered heights before the key arrived, so an exact match means that
    // partial work was rolled back, not merely stopped.
    EXPECT_TRUE(same_heights(terrain(), before));
    ASSERT_TRUE(gui_test::eventually([&] { return !status.cancel_button->isVisible(); }));
    ASSERT_TRUE(gui_test::eventually([&] { return !window.cancel_action->isEnabled(); }));
    EXPECT_TRUE(window.undo_action->isEnabled());
    // With the button hidden, the bar is exactly as wide as its view again, the reverse of the
    // check made during the run.
    EXPECT_EQ(status.width(), status.status_view->width());
    EXPECT_EQ(undo_text(), "&Undo cf-builder") << "a cancelled run leaves no step";
}

TEST_F(ThreadedEditorHistory, CancelButtonStopsOnlyTheRunInProgress)
{
    roughen();
    const terrainutil::heightfield before = terrain();
    start_endless_rain();
    // Queued behind the endless run, on the same thread.
    window.scripts().post("set \"num-iterations\" = 1\n");
    window.scripts().post("apply\n");

    // The click arrives with two more lines waiting. It may cancel the running apply alone: the
    // queued setting and the queued apply must both still take effect.
    QTest::mouseClick(status.cancel_button, Qt::LeftButton);
    wait_for_script_thread();
    terrainutil::heightfield expected = before;
    // One sweep over the ground from before the cancelled run is the whole expected result. It
    // fails if the cancelled run left anything behind, or if the queued run was dropped or ran
    // more than once. The two arguments have to match what the tool uses, as the comparison is
    // exact.
    terrainutil::rain_erosion_sweep(expected, 0.1f, 1.5f);
    EXPECT_TRUE(same_heights(terrain(), expected));
    ASSERT_TRUE(gui_test::eventually([&] { return prompt_back(); })) << console().text();
    const std::string text = console().text();
    const std::string line = "rain-erode cancelled; the terrain is as it was\n";
    EXPECT_NE(text.find(line), std::string::npos) << text;
    // The first and last occurrence coincide only if the line appears once. Both searches would
    // also agree on npos if it were absent, which the check above rules out.
    EXPECT_EQ(text.find(line), text.rfind(line)) << "one run cancelled";

    // A single undo has to reach the starting terrain, so the cancelled run cannot have left a
    // step between the two.
    trigger_undo();
    ASSERT_TRUE(gui_test::eventually([&] { return undo_text() == "&Undo cf-builder"; })) << undo_text();
    EXPECT_TRUE(same_heights(terrain(), before));
}

TEST_F(ThreadedEditorHistory, EscWhileIdleLeavesTheNextRunAlone)
{
    roughen();
    // Nothing is running here. A cancel request that stayed pending would stop the apply below,
    // which must instead complete and make its step.
    QTest::keyClick(&console(), Qt::Key_Escape);
    enter("use \"rain-erode\"");
    enter("set \"num-iterations\" = 1");
    enter("apply");
    EXPECT_EQ(console().text().find("cancelled"), std::string::npos) << console().text();
    ASSERT_TRUE(gui_test::eventually([&] { return undo_text() == "&Undo rain-erode"; })) << undo_text();
}

TEST_F(ThreadedEditorHistory, ExportAndImportRoundTripAndImportIsOneStep)
{
    roughen();
    const terrainutil::heightfield exported = terrain();
    post(v_gui::export_what, dir / "terrain.r32");
    ASSERT_TRUE(gui_test::eventually([&] { return prompt_back(); })) << console().text();
    EXPECT_NE(console().text().find("exporting heightmap to: terrain.r32\nexported terrain.r32: lowest "),
              std::string::npos)
        << console().text();
    // Changes the terrain after the export, so the import has to bring the old heights back and
    // its undo has to return to these newer ones.
    enter("apply");
    const terrainutil::heightfield changed = terrain();

    post(v_gui::import_what, dir / "terrain.r32");
    ASSERT_TRUE(gui_test::eventually([&] { return undo_text() == "&Undo import terrain.r32"; })) << undo_text();
    // The match is exact because the .r32 file stores floats; a format with coarser samples could
    // not promise the same bits.
    EXPECT_TRUE(same_heights(terrain(), exported));
    ASSERT_TRUE(gui_test::eventually([&] { return prompt_back(); })) << console().text();
    EXPECT_TRUE(shows("importing heightmap from: terrain.r32\ncommand: ")) << console().text();

    trigger_undo();
    ASSERT_TRUE(gui_test::eventually([&] { return undo_text() == "&Undo cf-builder"; })) << undo_text();
    EXPECT_TRUE(same_heights(terrain(), changed));
}

TEST_F(ThreadedEditorHistory, RefusedImportIsReportedAndChangesNothing)
{
    roughen();
    const terrainutil::heightfield before = terrain();
    // Three bytes cannot be a whole number of 16-bit samples, so the import has to refuse the
    // file.
    std::ofstream(dir / "odd.r16") << "abc";
    post(v_gui::import_what, dir / "odd.r16");
    ASSERT_TRUE(gui_test::eventually([&] { return prompt_back(); })) << console().text();
    EXPECT_NE(console().text().find("importing heightmap from: odd.r16\nbeWindow::import: cannot import " +
                                    (dir / "odd.r16").string() + ": "),
              std::string::npos)
        << console().text();
    EXPECT_TRUE(same_heights(terrain(), before));
    EXPECT_EQ(undo_text(), "&Undo cf-builder");

    // The folder "missing" was never created, so the file cannot be written. The text after the
    // path is not checked.
    post(v_gui::export_what, dir / "missing" / "x.png");
    ASSERT_TRUE(gui_test::eventually([&] { return prompt_back(); })) << console().text();
    EXPECT_NE(console().text().find("beWindow::export: cannot export " + (dir / "missing" / "x.png").string()),
              std::string::npos)
        << console().text();
}

TEST_F(ThreadedEditorHistory, ExportImageWritesTheShadedTerrain)
{
    post(v_gui::export_image_what, dir / "view.png");
    ASSERT_TRUE(gui_test::eventually([&] { return prompt_back(); })) << console().text();
    EXPECT_TRUE(shows("exporting image to: view.png\ncommand: ")) << console().text();
    const QImage image(QString::fromStdString((dir / "view.png").string()));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(1024, 1024));
    // Compares the last pixel of the last row with the view as painted, so an image that is
    // shifted or cut short would be likely to differ there.
    EXPECT_EQ(gui_test::pixel_at(image, 1023, 1023), gui_test::pixel_at(painted("export-image"), 1023, 1023));
    EXPECT_EQ(std::filesystem::directory_iterator(dir)->path().filename(), "view.png") << "nothing left beside it";

    post(v_gui::export_image_what, dir / "missing" / "view.png");
    ASSERT_TRUE(gui_test::eventually([&] { return prompt_back(); })) << console().text();
    EXPECT_NE(console().text().find("beWindow::exportImage: cannot write " + (dir / "missing" / "view.png").string()),
              std::string::npos)
        << console().text();
}

// One writer for the shaded image: the editor's export and vellacor-cli's
// --png of the same terrain are the same file, byte for byte.
TEST_F(ThreadedEditorHistory, ExportImageIsTheSameFileAsTheRunnersPng)
{
    // Uneven ground gives the shading something to show, so the two images are compared on more
    // than a flat colour.
    roughen();
    platform::message save(v_gui::save_what);
    save.add_string("directory", dir.string());
    save.add_string("name", "terrain.hf");
    // The runner is a separate process and sees the terrain only through this file, so the save is
    // sent ahead of the image export and both are waited for.
    window.MessageReceived(save);
    post(v_gui::export_image_what, dir / "editor.png");
    wait_for_script_thread();
    ASSERT_TRUE(gui_test::eventually([&] { return prompt_back(); })) << console().text();

    // The paths stand in single quotes for the shell. Input comes from /dev/null, so the runner
    // meets the end of its input at once and cannot wait for typed commands.
    const std::string runner = std::string(VELLACOR_CLI) + " --quiet --open '" + (dir / "terrain.hf").string() +
                               "' --png '" + (dir / "runner.png").string() + "' </dev/null >/dev/null";
    ASSERT_EQ(std::system(runner.c_str()), 0);
    const auto bytes = [](const std::filesystem::path &p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string editor_png = bytes(dir / "editor.png");
    // A file that cannot be opened reads as an empty string, so without this check two missing
    // images would count as equal.
    ASSERT_FALSE(editor_png.empty());
    // Compared inside EXPECT_TRUE so that a failure does not print two binary files.
    EXPECT_TRUE(editor_png == bytes(dir / "runner.png"));
}

TEST_F(ThreadedEditorHistory, EditMenuShowsTheStepsAndTheMemorySetting)
{
    roughen();
    ASSERT_TRUE(gui_test::eventually([&] { return undo_text() == "&Undo cf-builder"; })) << undo_text();
    QAction *edit_title = nullptr;
    for (QAction *a : window.menuBar()->actions())
        if (a->text() == "&Edit")
            edit_title = a;
    ASSERT_NE(edit_title, nullptr);
    QMenu *edit = edit_title->menu();
    QStringList items;
    for (QAction *a : edit->actions())
        items << a->text();
    // A separator has no text, so it shows up as the doubled bar between Redo and History. The
    // order of the entries is checked along with their names.
    EXPECT_EQ(items.join("|").toStdString(), "&Undo cf-builder|&Redo||&History|History &Memory…");
    EXPECT_EQ(window.undo_action->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
    EXPECT_EQ(window.redo_action->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));

    // The window with the menu open under its title, for a look.
    // A draw re-shades only while no line holds the engine, so keep drawing until one does.
    ASSERT_TRUE(gui_test::eventually([&] {
        // The pointer is moved on every poll to prompt another draw, since one that finds the
        // engine busy leaves the terrain dirty.
        gui_test::move_pointer(view(), QPoint(300, 150));
        return !hfMgr()->dirty;
    }));
    const QPoint below_title = window.menuBar()->actionGeometry(edit_title).bottomLeft();
    // popup() returns at once, where exec() would hold the test in the menu's own event loop.
    edit->popup(window.menuBar()->mapToGlobal(below_title));
    ASSERT_TRUE(gui_test::eventually([&] { return edit->isVisible(); }));
    // A popup menu is a window of its own and is missing from the grab of the main window, so it
    // is grabbed separately and painted in at its own place.
    QImage shot = window.grab().toImage();
    QPainter painter(&shot);
    painter.drawPixmap(window.mapFromGlobal(edit->pos()), edit->grab());
    // The painter has to let go of the image before it is saved.
    painter.end();
    shot.save("/tmp/vellacor-editor-edit-menu.png");
    edit->hide();
}

} // namespace

namespace
{

// The History entries as the menu shows them, a checked one marked "*".
std::string history_entries(QMenu *menu)
{
    std::string entries;
    for (QAction *a : menu->actions()) {
        if (!entries.empty())
            entries += '|';
        entries.append(a->text().toStdString()).append(a->isChecked() ? "*" : "");
    }
    return entries;
}

TEST_F(ThreadedEditorHistory, HistoryListsTheStepsAndChoosingOneUndoesOrRedoesToIt)
{
    roughen();
    const terrainutil::heightfield faulted = terrain();
    post(v_gui::smooth_what, {});
    enter("use \"rain-erode\"");
    enter("set \"num-iterations\" = 1");
    enter("apply");
    const terrainutil::heightfield rained = terrain();
    ASSERT_TRUE(gui_test::eventually([&] {
        // The star marks the step whose result the terrain now shows, here the newest of the
        // three.
        return history_entries(window.history_menu) == "1 cf-builder|2 smooth|3 rain-erode*";
    })) << history_entries(window.history_menu);

    // Choosing an entry keeps that step and takes back the later ones: from step 3 to step 1 is
    // "undo 2". The terrain is then the one left by cf-builder, not the one before it.
    window.history_menu->actions()[0]->trigger();
    ASSERT_TRUE(gui_test::eventually([&] { return prompt_back() && shows("command: undo 2\ncommand: "); }))
        << console().text();
    ASSERT_TRUE(gui_test::eventually([&] {
        return history_entries(window.history_menu) == "1 cf-builder*|2 smooth|3 rain-erode";
    })) << history_entries(window.history_menu);
    EXPECT_TRUE(same_heights(terrain(), faulted));

    // The same count in the other direction: from step 1 to step 3 is "redo 2", which must bring
    // back the smoothed and rained terrain exactly.
    window.history_menu->actions()[2]->trigger();
    ASSERT_TRUE(gui_test::eventually([&] { return prompt_back() && shows("command: redo 2\ncommand: "); }))
        << console().text();
    EXPECT_TRUE(same_heights(terrain(), rained));
}

TEST_F(ThreadedEditorHistory, MenuActionsAreTheLinesTheConsoleShows)
{
    roughen();
    // The menu action has to echo the same line a user could type, so the console shows "undo"
    // without a count for a single step.
    trigger_undo();
    ASSERT_TRUE(gui_test::eventually([&] { return prompt_back() && shows("command: undo\ncommand: "); }))
        << console().text();
    redo();
    ASSERT_TRUE(gui_test::eventually([&] { return prompt_back() && shows("command: redo\ncommand: "); }))
        << console().text();

    // Run Script... runs a script, and so does opening one.
    std::ofstream(dir / "peaks.ts") << "use \"rain-erode\"\nrelease\n";
    post(v_gui::run_script_what, dir / "peaks.ts");
    ASSERT_TRUE(gui_test::eventually([&] {
        return prompt_back() && shows("command: run \"" + (dir / "peaks.ts").string() +
                                      "\"\nObject \"cf-builder\" was released.\nSelected \"rain-erode\"\nObject "
                                      "\"rain-erode\" was released.\ncommand: ");
    })) << console().text();
    // The output is shorter this time. On the first run cf-builder was still selected from
    // roughen() and had to be released; the script's own last line released rain-erode, so now
    // nothing is held when it starts.
    post(v_gui::open_what, dir / "peaks.ts");
    ASSERT_TRUE(gui_test::eventually([&] {
        return prompt_back() && shows("command: run \"" + (dir / "peaks.ts").string() +
                                      "\"\nSelected \"rain-erode\"\nObject \"rain-erode\" was released.\ncommand: ");
    })) << console().text();

    // The script panels are made when first asked for.
    EXPECT_EQ(window.save_session_panel, nullptr);
    // The entries are found by their visible text, so renaming one in the menu leaves its panel
    // null and fails the checks below.
    for (QAction *a : window.menuBar()->actions())
        if (a->text() == "&File")
            for (QAction *item : a->menu()->actions())
                if (item->text() == "Save Session Scrip&t…" || item->text() == "&Run Script…")
                    item->trigger();
    ASSERT_NE(window.save_session_panel, nullptr);
    ASSERT_NE(window.run_script_panel, nullptr);
    // Both panels are up together, so triggering the first must not block until it is closed.
    EXPECT_TRUE(window.save_session_panel->isVisible());
    EXPECT_TRUE(window.run_script_panel->isVisible());
    window.save_session_panel->reject();
    window.run_script_panel->reject();

    // A path no line can hold is refused before anything runs; a failed session write is named.
    post(v_gui::export_what, dir / "say \"cheese\".r16");
    ASSERT_TRUE(gui_test::eventually([&] {
        return prompt_back() && shows("beWindow::export: cannot name " + (dir / "say \"cheese\".r16").string() +
                                      " in a command line: it holds a quotation mark or a line break\ncommand: ");
    })) << console().text();
    // The session is to be written into a folder that does not exist, so the report must follow
    // the announcement and give the full path.
    post(v_gui::save_session_what, dir / "missing" / "s.ts");
    ASSERT_TRUE(gui_test::eventually([&] { return prompt_back(); })) << console().text();
    EXPECT_NE(console().text().find("saving session to: s.ts\nbeWindow::saveSession: cannot write " +
                                    (dir / "missing" / "s.ts").string() + ": "),
              std::string::npos)
        << console().text();
}

} // namespace
