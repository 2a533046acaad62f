/*
 * Exercises the editor as a document: the title with its unsaved mark, the question asked before
 * changes are lost, saving, opening, new terrains and recent files. Tests act as the user does,
 * through shortcuts, menu items, typed lines and the dialogs' own buttons, or send the window a
 * message. The work is done on the script thread and the window hears of it later, so titles and
 * file names are polled, and terrain() is read after the prompt is back or after
 * wait_for_script_thread(). Dialogs don't block the caller, which lets a test open one and answer
 * it in the next statement.
 */
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>

#include "history_fixture.h"
#include "shell/recent_files.h"
#include "terrain/io/heightmap_file.h"

namespace
{

// The editor as a document: its file, its unsaved changes, and what asks
// before they are lost.
class ThreadedEditorDocument : public editor_history_test
{
  protected:
    // These settings outlive the process, so they are removed to keep one test's files and layout
    // out of the next. The base destructor then removes its own key and the temporary directory.
    ~ThreadedEditorDocument() override
    {
        QSettings settings("vellacor", "vellacor");
        for (const char *key : {"recent-files", "last-folder", "editor-geometry", "editor-panes", "view-zoom"})
            settings.remove(key);
    }

    std::string title() { return window.windowTitle().toStdString(); }
    // Polls because the window learns of a change only after the script thread has made it.
    bool title_becomes(const std::string &expected)
    {
        return gui_test::eventually([&] { return title() == expected; });
    }
    // Sends the folder and the name as separate fields, then waits for both the prompt and the new
    // current file, so a caller can go on to type or undo at once. The file's folder must exist;
    // dir is created by the fixture.
    void save_as(const std::filesystem::path &file)
    {
        platform::message m(v_gui::save_what);
        m.add_string("directory", file.parent_path().string());
        m.add_string("name", file.filename().string());
        window.MessageReceived(m);
        ASSERT_TRUE(gui_test::eventually([&] { return prompt_back() && window.currentFile() == file.string(); }));
    }
    // The text must match exactly, with the & of the mnemonic and the one-character ellipsis.
    QAction *file_action(const QString &text)
    {
        for (QAction *menu : window.menuBar()->actions())
            if (menu->text() == "&File")
                for (QAction *action : menu->menu()->actions())
                    if (action->text() == text)
                        return action;
        ADD_FAILURE() << "no File menu item " << text.toStdString();
        return nullptr;
    }
    // Takes the size the New Terrain dialog proposes, or `size` when given.
    void accept_new_terrain(std::optional<v_gui::terrain_size> size = {})
    {
        v_gui::new_terrain_dialog &dialog = *window.new_terrain_panel;
        ASSERT_TRUE(gui_test::eventually([&] { return dialog.isVisible(); }));
        if (size) {
            for (auto [choice, side] : {std::pair{"width", size->width}, std::pair{"height", size->height}}) {
                auto *box = dialog.findChild<QComboBox *>(choice);
                ASSERT_NE(box, nullptr) << choice;
                // The side has to be one the box offers: findData gives -1 for another value, and
                // that index clears the selection.
                box->setCurrentIndex(box->findData(side));
            }
        }
        dialog.accept();
        activate();
    }
    // Shortcuts need the editor active again, as the window system makes it.
    void activate()
    {
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    // Waits for the question, then clicks a real button, so the window's own handling of the
    // answer runs. The button must be one that the panel has.
    void answer(QMessageBox::StandardButton button)
    {
        ASSERT_TRUE(gui_test::eventually([&] { return window.unsaved_panel->isVisible(); }));
        window.unsaved_panel->button(button)->click();
        // Shortcuts need the editor active again, as the window system makes it.
        if (window.isVisible()) {
            // Skipped when the answer has already closed the window, since a hidden window can't
            // become active and the wait would fail.
            window.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        }
    }
    // Compares a copy taken under the engine lock with a default heightfield. The lock alone
    // doesn't wait for queued work, so call wait_for_script_thread() first.
    bool flat()
    {
        const terrainutil::heightfield now = terrain();
        return same_heights(now, terrainutil::heightfield());
    }
};

TEST_F(ThreadedEditorDocument, TitleNamesTheFileAndMarksUnsavedChanges)
{
    EXPECT_EQ(title(), "vellacor");
    roughen();
    EXPECT_TRUE(title_becomes("*vellacor")) << title();
    save_as(dir / "hills.hf");
    EXPECT_TRUE(title_becomes("hills.hf — vellacor")) << title();
    // One undo takes back the apply of roughen(), which leaves the terrain different from the
    // file. The redo returns to the saved state, so the mark must go although two more steps were
    // made.
    undo();
    EXPECT_TRUE(title_becomes("*hills.hf — vellacor")) << title();
    redo();
    EXPECT_TRUE(title_becomes("hills.hf — vellacor")) << "back at the saved terrain: " << title();
    EXPECT_EQ(v_gui::recent_files().front().toStdString(), (dir / "hills.hf").string());
}

TEST_F(ThreadedEditorDocument, QuitWithUnsavedChangesAsksAndCancelKeepsTheWindow)
{
    roughen();
    ASSERT_TRUE(title_becomes("*vellacor"));
    // close() returns with the window still open and the question pending; answer() then decides
    // what happens.
    window.close();
    answer(QMessageBox::Cancel);
    EXPECT_TRUE(window.isVisible());

    // The second attempt goes through the shortcut, which works because answer() made the editor
    // active again after Cancel.
    QTest::keyClick(&console(), Qt::Key_Q, Qt::ControlModifier);
    answer(QMessageBox::Discard);
    EXPECT_TRUE(gui_test::eventually([&] { return !window.isVisible(); }));
}

TEST_F(ThreadedEditorDocument, SaveAnswerWritesTheFileBeforeTheWindowCloses)
{
    save_as(dir / "first.hf");
    roughen();
    ASSERT_TRUE(title_becomes("*first.hf — vellacor"));
    // Copied before the close, as the reference for what the file must hold.
    const terrainutil::heightfield changed = terrain();
    window.close();
    answer(QMessageBox::Save);
    ASSERT_TRUE(gui_test::eventually([&] { return !window.isVisible(); }));
    // Read with no further wait: the file has to be complete by the time the window is hidden.
    terrainutil::heightfield read;
    std::string error;
    ASSERT_TRUE(terrainutil::open_heightmap(read, (dir / "first.hf").string(), error)) << error;
    EXPECT_TRUE(same_heights(read, changed));
}

TEST_F(ThreadedEditorDocument, SaveAnswerForANewTerrainAsksForTheFileFirst)
{
    roughen();
    ASSERT_TRUE(title_becomes("*vellacor"));
    window.close();
    answer(QMessageBox::Save);
    ASSERT_TRUE(gui_test::eventually([&] { return window.save_panel->isVisible(); }));
    // Rejecting the file dialog must call off the close as well, not just the save.
    window.save_panel->reject();
    EXPECT_TRUE(window.isVisible()) << "no file chosen, nothing lost";

    // The changes are still unsaved after the rejected dialog, so closing asks the same question
    // again.
    window.close();
    answer(QMessageBox::Save);
    ASSERT_TRUE(gui_test::eventually([&] { return window.save_panel->isVisible(); }));
    window.save_panel->selectFile(QString::fromStdString((dir / "chosen.hf").string()));
    // QFileDialog declares accept() as protected, so it is invoked by name through the
    // meta-object.
    QMetaObject::invokeMethod(window.save_panel, "accept");
    ASSERT_TRUE(gui_test::eventually([&] { return !window.isVisible(); }));
    EXPECT_TRUE(std::filesystem::exists(dir / "chosen.hf"));
}

TEST_F(ThreadedEditorDocument, OpenAndNewTerrainAskBeforeUnsavedChangesGo)
{
    roughen();
    ASSERT_TRUE(title_becomes("*vellacor"));
    QTest::keyClick(&console(), Qt::Key_O, Qt::ControlModifier);
    answer(QMessageBox::Cancel);
    EXPECT_FALSE(window.open_panel->isVisible());
    QTest::keyClick(&console(), Qt::Key_O, Qt::ControlModifier);
    answer(QMessageBox::Discard);
    EXPECT_TRUE(gui_test::eventually([&] { return window.open_panel->isVisible(); }));
    window.open_panel->reject();
    window.activateWindow();

    // Discard followed by a rejected open dialog has changed nothing, so the terrain still counts
    // as unsaved and New Terrain must ask again.
    file_action("&New Terrain…")->trigger();
    answer(QMessageBox::Discard);
    accept_new_terrain();
    wait_for_script_thread();
    EXPECT_TRUE(flat());
    EXPECT_TRUE(title_becomes("vellacor")) << title();
    // The undo text is updated after the script thread is done, so it is polled even though the
    // terrain is already in place.
    ASSERT_TRUE(gui_test::eventually([&] { return undo_text() == "&Undo new terrain"; })) << undo_text();
}

// The dialog proposes the size shown; the terrain made is the flat start of
// the size chosen, the one vellacor-cli --size makes, and the view takes its size.
TEST_F(ThreadedEditorDocument, NewTerrainIsMadeAtTheSizeChosenAndUndoneWhole)
{
    roughen();
    const terrainutil::heightfield rough = terrain();
    file_action("&New Terrain…")->trigger();
    answer(QMessageBox::Discard);
    EXPECT_EQ(window.new_terrain_panel->size().width, 1024u);
    EXPECT_EQ(window.new_terrain_panel->size().height, 1024u);
    accept_new_terrain(v_gui::terrain_size{256, 64});
    wait_for_script_thread();
    EXPECT_TRUE(same_heights(terrain(), v_gui::flat_terrain({256, 64})));
    // The view takes over the new heights after the script thread has made them, so its width is
    // awaited before the sizes are checked.
    ASSERT_TRUE(gui_test::eventually([&] { return view().shownHeights().width() == 256; }));
    // The view needs one more than each side, scaled by the zoom: 256 + 1 = 257 across and 64 + 1
    // = 65 down.
    EXPECT_EQ(view().minimumWidth(), qRound(257 * view().zoom()));
    EXPECT_EQ(view().minimumHeight(), qRound(65 * view().zoom()));

    // Waits for the title without its star: only then does the next New Terrain open its dialog
    // without asking about changes.
    ASSERT_TRUE(title_becomes("vellacor")) << title();
    file_action("&New Terrain…")->trigger();
    EXPECT_EQ(window.new_terrain_panel->size().width, 256u) << "the size shown is proposed";
    EXPECT_EQ(window.new_terrain_panel->size().height, 64u);
    window.new_terrain_panel->reject();
    activate();
    // Gives a wrongly queued new terrain time to run, so that the unchanged width proves
    // something.
    wait_for_script_thread();
    EXPECT_EQ(terrain().width(), 256u) << "nothing is made when the dialog is cancelled";

    // A single undo has to bring back the old size together with the old heights.
    undo();
    wait_for_script_thread();
    EXPECT_TRUE(same_heights(terrain(), rough));
}

// The menu runs the line a script would, shown in the console; typed, the
// line starts a new document as the menu does, so a save never goes to the
// file the old terrain came from.
TEST_F(ThreadedEditorDocument, NewTerrainIsTheLineTheConsoleShowsAndTypedItIsANewDocumentToo)
{
    roughen();
    // Saving first means that New Terrain goes straight to its dialog, with no question to answer.
    save_as(dir / "hills.hf");
    file_action("&New Terrain…")->trigger();
    accept_new_terrain(v_gui::terrain_size{256, 64});
    wait_for_script_thread();
    ASSERT_TRUE(gui_test::eventually([&] { return prompt_back(); }));
    // Searched for anywhere in the text, because the prompt follows the line once it has run.
    EXPECT_NE(console().text().find("command: new-terrain 256x64\n"), std::string::npos) << console().text();
    EXPECT_TRUE(same_heights(terrain(), v_gui::flat_terrain({256, 64})));
    EXPECT_TRUE(title_becomes("vellacor")) << title();

    roughen();
    save_as(dir / "hills.hf");
    // One number makes a square, so 128 means 128 by 128.
    enter("new-terrain 128");
    EXPECT_TRUE(title_becomes("vellacor")) << title();
    EXPECT_EQ(window.currentFile(), "");
    EXPECT_TRUE(same_heights(terrain(), v_gui::flat_terrain({128, 128})));
}

TEST_F(ThreadedEditorDocument, RecentFilesReopenAndDialogsStartInTheLastFolder)
{
    roughen();
    save_as(dir / "one.hf");
    save_as(dir / "two.hf");
    QMenu *recent = window.recent_menu;
    // The signal is sent by hand so that the menu lists the current files without being opened on
    // screen. The newest comes first, so two.hf is ahead of one.hf.
    emit recent->aboutToShow();
    ASSERT_GE(recent->actions().size(), 2);
    EXPECT_EQ(recent->actions()[0]->text().toStdString(), (dir / "two.hf").string());
    EXPECT_EQ(recent->actions()[1]->text().toStdString(), (dir / "one.hf").string());

    file_action("&New Terrain…")->trigger();
    accept_new_terrain();
    wait_for_script_thread();
    ASSERT_TRUE(flat());
    // The window hears that the new terrain is unmodified after the script
    // thread is done; until then a reopen would ask to save it first.
    ASSERT_TRUE(gui_test::eventually([&] { return window.currentFile().empty(); }));
    // Sent again so that the entries are up to date. The new terrain has no file and adds none, so
    // one.hf is still at index 1.
    emit recent->aboutToShow();
    recent->actions()[1]->trigger();
    ASSERT_TRUE(gui_test::eventually([&] { return window.currentFile() == (dir / "one.hf").string(); }));
    // one.hf was saved after roughen(), so bumps show that the file was really read over the flat
    // terrain.
    EXPECT_FALSE(flat());

    // Sets the remembered folder directly, so the check below depends only on the dialog using it.
    v_gui::remember_folder_of(QString::fromStdString((dir / "one.hf").string()));
    QTest::keyClick(&console(), Qt::Key_O, Qt::ControlModifier);
    ASSERT_TRUE(gui_test::eventually([&] { return window.open_panel->isVisible(); }));
    EXPECT_EQ(window.open_panel->directory().absolutePath().toStdString(), dir.string());
    EXPECT_TRUE(window.open_panel->nameFilters().front().contains("*.hf"));
    window.open_panel->reject();
}

} // namespace
