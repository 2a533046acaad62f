/*
 * Drives a shown console with simulated keys, clicks and pastes and compares its text, caret,
 * history and waiting lines. An entered line goes to the script thread, and its output and the
 * next prompt come back later, so tests that run lines wait with eventually() before they look.
 * While the console is busy, typed and pasted lines queue up and run in order afterwards. The
 * suite names are aliases of one fixture and tell which tests run lines.
 */
#include <deque>
#include <functional>
#include <string>

#include <QClipboard>
#include <QGuiApplication>

#include "console_fixture.h"
#include "script/engine.h"

namespace
{

using ConsoleKeys = console_test;
// These execute lines: on the script thread, with output through the reader.
using ThreadedConsoleLines = console_test;

// The caret stands at the first input position, where either key would otherwise reach into the
// prompt.
TEST_F(ConsoleKeys, BackspaceAndLeftArrowDoNothingRightAfterThePrompt)
{
    for (Qt::Key key : {Qt::Key_Backspace, Qt::Key_Left}) {
        const std::string before = console.text();
        press(key);
        EXPECT_EQ(console.text(), before) << "key " << key;
        EXPECT_EQ(caret(), console.inputStart()) << "key " << key;
    }
}

// Left moves the caret between b and c, two places after the input's start, so Backspace takes the
// b.
TEST_F(ConsoleKeys, BackspaceAndLeftArrowWorkInsideTheInput)
{
    type("abc");
    press(Qt::Key_Left);
    EXPECT_EQ(caret(), console.inputStart() + 2);
    press(Qt::Key_Backspace);
    EXPECT_EQ(input(), "ac");
}

// Three of the six selected characters belong to the prompt and stay. Of the input's a, b and c
// the first stays as well, so "abcd" becomes "ad".
TEST_F(ConsoleKeys, BackspaceOverASelectionIntoThePromptKeepsTheFirstInputCharacter)
{
    type("abcd");
    QTextCursor c = console.textCursor();
    c.setPosition(console.inputStart() - 3);
    c.setPosition(console.inputStart() + 3, QTextCursor::KeepAnchor);
    console.setTextCursor(c);
    press(Qt::Key_Backspace);
    EXPECT_TRUE(console.text().ends_with("command: ad")) << console.text();
}

// Up shows the entry at the present place and then moves to an older one; Down moves first and
// then shows. After two Ups the place is at the oldest of the three entries, so the first Down
// returns to "help release" and shows it a second time, and the next one reaches "help apply".
TEST_F(ThreadedConsoleLines, UpShowsThenMovesOlderAndDownMovesNewerThenShows)
{
    enter("help properties");
    enter("help release");
    enter("help apply");

    press(Qt::Key_Up);
    // History entries keep the line feed they were entered with, so a recalled line ends with one.
    EXPECT_EQ(input(), "help apply\n");
    EXPECT_EQ(console.textCursor().selectedText().size(), int(input().size())) << "the recalled line is selected";
    press(Qt::Key_Up);
    EXPECT_EQ(input(), "help release\n");
    press(Qt::Key_Down);
    EXPECT_EQ(input(), "help release\n");
    press(Qt::Key_Down);
    EXPECT_EQ(input(), "help apply\n");
    press(Qt::Key_Down);
    EXPECT_EQ(input(), "help apply\n") << "down at the newest entry does nothing";

    // Five Ups for three entries: the third reaches the oldest, and the last two have nowhere
    // further to go.
    for (int i = 0; i < 5; ++i)
        press(Qt::Key_Up);
    EXPECT_EQ(input(), "help properties\n") << "up past the oldest keeps showing it";
}

TEST_F(ThreadedConsoleLines, UpWithNoHistoryAndDownRightAfterEnterDoNothing)
{
    type("half");
    press(Qt::Key_Up);
    EXPECT_EQ(input(), "half");
    // Takes "half" away letter by letter, because enter() types behind whatever the input already
    // holds.
    press(Qt::Key_Backspace);
    press(Qt::Key_Backspace);
    press(Qt::Key_Backspace);
    press(Qt::Key_Backspace);

    enter("help properties");
    // After Enter the place in the history is at the newest entry, so there is nothing newer to
    // move to and the input stays empty.
    press(Qt::Key_Down);
    EXPECT_EQ(input(), "");
}

// The recalled text already ends in a line feed and Enter adds its own, hence the two in the new
// entry. It is stored as a second entry, at the front, where the newest line stands. That the
// recalled text is selected must not make Enter replace it.
TEST_F(ThreadedConsoleLines, EnteredLineWithSelectedRecallRunsTheRecalledLine)
{
    enter("help properties");
    press(Qt::Key_Up);
    press(Qt::Key_Return);
    ASSERT_TRUE(gui_test::eventually([&] { return prompt_back(); }));
    ASSERT_EQ(console.recalledLines().size(), 2u);
    EXPECT_EQ(console.recalledLines().front(), "help properties\n\n");
}

TEST_F(ThreadedConsoleLines, EnterOnAnEmptyLineReportsTheEmptyKeywordThenGivesThePrompt)
{
    press(Qt::Key_Return);
    // Checked before any waiting: Enter leaves command mode at once, and the prompt comes back
    // only when the line is done.
    EXPECT_FALSE(console.commandMode());
    ASSERT_TRUE(gui_test::eventually([&] { return prompt_back(); }));
    EXPECT_TRUE(console.text().ends_with(
        "command: \nterrainscript::engine: could not execute command: \"\" because it is not a registered keyword.\n"
        "command: "))
        << console.text();
    // An empty line is kept in the history too, as its line feed.
    ASSERT_EQ(console.recalledLines().size(), 1u);
    EXPECT_EQ(console.recalledLines().front(), "\n");
}

TEST_F(ThreadedConsoleLines, TypedLineShowsWhatItPrintedThenThePrompt)
{
    enter("help use");
    // Taken from the engine's own command table, so the test doesn't depend on the wording. The
    // check then allows nothing between the typed line, the usage text and the new prompt.
    const std::string usage = terrainscript::scriptengine()->ops.at("use")->usage;
    EXPECT_TRUE(console.text().ends_with("command: help use\n" + usage + "command: ")) << console.text();
}

// Help on this topic prints nothing, so the prompt must come back without any output to bring it
// along.
TEST_F(ThreadedConsoleLines, LineThatPrintsNothingGetsThePromptAtOnce)
{
    enter("help properties");
    EXPECT_TRUE(console.text().ends_with("command: help properties\ncommand: ")) << console.text();
}

TEST_F(ConsoleKeys, KeysTypedInDisplayModeLeaveTheTextAndTheRecalledLinesAlone)
{
    console.makeDisplayMode();
    const std::string before = console.text();
    type("use");
    press(Qt::Key_Return);
    EXPECT_EQ(console.text(), before);
    EXPECT_TRUE(console.recalledLines().empty());
}

// The switch takes away just the prompt and leaves the banner, and a repeated switch must not eat
// into the text before it.
TEST_F(ConsoleKeys, DisplayModeRemovesThePromptAndCommandModeRestoresIt)
{
    const std::string with_prompt = console.text();
    console.makeDisplayMode();
    EXPECT_EQ(console.text(), "banner\n\n");
    console.makeDisplayMode();
    EXPECT_EQ(console.text(), "banner\n\n") << "a second switch removes nothing more";
    console.makeCommandMode();
    EXPECT_EQ(console.text(), with_prompt);
}

TEST_F(ConsoleKeys, PromptGoesAndComesBackByWhatWasShownNotByTheEnginesPresentState)
{
    // A palette line may start waiting for a point on the script thread after
    // the prompt was written and before the console leaves command mode.
    terrainscript::engine &e = *terrainscript::scriptengine();
    // Set after the fixture has already written a prompt, so the text and the engine disagree. The
    // prompt must still go, because it is there.
    e.capture_input = true;
    console.makeDisplayMode();
    EXPECT_EQ(console.text(), "banner\n\n");
    console.makeCommandMode();
    EXPECT_EQ(console.text(), "banner\n\n") << "no prompt while a command waits for input";
    // Now they disagree the other way: the engine would allow a prompt, but none was written, so
    // nothing may be cut from the banner. Clearing the flag also leaves the shared engine ready
    // for commands in later tests.
    e.capture_input = false;
    console.makeDisplayMode();
    EXPECT_EQ(console.text(), "banner\n\n") << "and none to take away";
}

TEST_F(ThreadedConsoleLines, OutputOverAHalfTypedLineEndsItAndPromptsAgain)
{
    type("hal");
    // Written straight to the stream, as output that no typed line caused. The flush pushes it out
    // at once, so the wait below can see it.
    std::cout << "news\n" << std::flush;
    ASSERT_TRUE(gui_test::eventually([&] { return prompt_back() && console.text().ends_with("news\ncommand: "); }));
    // The half-typed "hal" stays in the text as part of the output, with the news directly behind
    // it and no line break between; the input after the new prompt is empty.
    EXPECT_TRUE(console.text().ends_with("banner\n\nhalnews\ncommand: ")) << console.text();
    EXPECT_EQ(input(), "");
}

TEST_F(ThreadedConsoleLines, HistoryKeepsTheNewest1024Lines)
{
    // Three lines more than the limit, numbered from 0, so 0, 1 and 2 drop out. The newest, limit
    // + 2, is at the front and number 3 is the oldest left.
    const std::size_t lines = v_gui::cmndLine::history_limit + 3;
    for (std::size_t i = 0; i < lines; ++i)
        enter("help properties " + std::to_string(i));
    ASSERT_EQ(console.recalledLines().size(), v_gui::cmndLine::history_limit);
    EXPECT_EQ(console.recalledLines().front(), "help properties " + std::to_string(lines - 1) + "\n");
    EXPECT_EQ(console.recalledLines().back(), "help properties 3\n");
}

} // namespace

namespace
{

using ConsoleInput = console_test;
using ThreadedConsoleInput = console_test;

// Where the banner's first line is drawn in the console's text area.
QPoint banner_point(v_gui::cmndLine &console)
{
    // A separate cursor, so the console's own caret doesn't move. Position 2 lies inside the word
    // "banner", and cursorRect gives viewport coordinates, which the simulated clicks use as well.
    QTextCursor c(console.document());
    c.setPosition(2);
    return console.cursorRect(c).center();
}

// Each way of leaving the input is used twice, before typing and before Delete. The "c" must land
// behind "ab", and Delete must act at the end of the input, where there is nothing to remove, so
// "abc" is left and the banner is whole.
TEST_F(ConsoleInput, EditsMadeOutsideTheInputLineGoToIt)
{
    struct edit {
        const char *name;
        std::function<void(v_gui::cmndLine &)> place;
    };
    const edit edits[] = {
        {"a click on the banner",
         [](v_gui::cmndLine &console) {
             QTest::mouseClick(console.viewport(), Qt::LeftButton, Qt::NoModifier, banner_point(console));
         }},
        {"a caret in the banner",
         [](v_gui::cmndLine &console) {
             QTextCursor c = console.textCursor();
             c.setPosition(3);
             console.setTextCursor(c);
         }},
        {"a selection in the banner",
         [](v_gui::cmndLine &console) {
             QTextCursor c = console.textCursor();
             c.setPosition(0);
             c.setPosition(4, QTextCursor::KeepAnchor);
             console.setTextCursor(c);
         }},
    };
    for (const edit &e : edits) {
        type("ab");
        e.place(console);
        type("c");
        e.place(console);
        press(Qt::Key_Delete);
        EXPECT_EQ(console.text(), "banner\n\ncommand: abc") << e.name;
        EXPECT_EQ(caret(), int(console.text().size())) << e.name;
        // Replacing the text removes the prompt as well, so command mode has to be entered again
        // to write one for the next round.
        console.setPlainText("banner\n\n");
        console.makeCommandMode();
    }
}

TEST_F(ConsoleInput, BackspaceOverTheWholeInputDeletesAllOfIt)
{
    for (QKeyCombination select_all : {Qt::CTRL | Qt::Key_A, Qt::SHIFT | Qt::Key_Home}) {
        type("help use");
        press(select_all.key(), select_all.keyboardModifiers());
        press(Qt::Key_Backspace);
        EXPECT_EQ(console.text(), "banner\n\ncommand: ") << QKeySequence(select_all).toString().toStdString();
        // Shows that typing still works at the emptied input. The letter is then removed so that
        // the next key combination starts from nothing.
        type("x");
        EXPECT_EQ(input(), "x");
        press(Qt::Key_Backspace);
    }
}

// The first letter replaces the selected "help" and the next two follow it. The input must still
// start right behind the prompt, at position 17: 8 characters of banner and 9 of prompt.
TEST_F(ConsoleInput, TypingOverASelectionThatReachesIntoTheOutputReplacesOnlyInput)
{
    type("help");
    press(Qt::Key_A, Qt::ControlModifier);
    type("use");
    EXPECT_EQ(console.text(), "banner\n\ncommand: use");
    EXPECT_EQ(console.inputStart(), int(std::string("banner\n\ncommand: ").size()));
}

// Tries four ways to paste: two key combinations, the middle button and a direct call with a null
// string. In display mode an empty paste must not leave a waiting line either.
TEST_F(ConsoleInput, PasteWithAnEmptyClipboardChangesNothing)
{
    QGuiApplication::clipboard()->clear();
    type("ab");
    const std::string before = console.text();
    press(Qt::Key_V, Qt::ControlModifier);
    press(Qt::Key_Insert, Qt::ShiftModifier);
    QTest::mouseClick(console.viewport(), Qt::MiddleButton, Qt::NoModifier, banner_point(console));
    console.paste(QString());
    EXPECT_EQ(console.text(), before);
    console.makeDisplayMode();
    press(Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(console.waitingLines().empty());
}

// Drags from 8 pixels left of the point to 12 pixels right of it, along the same row. Edits are
// sent to the input line, but a selection made with the mouse has to stay where it was made.
TEST_F(ConsoleInput, AClickInTheOutputStillSelectsForCopying)
{
    QTest::mousePress(console.viewport(), Qt::LeftButton, Qt::NoModifier, banner_point(console) - QPoint(8, 0));
    QTest::mouseMove(console.viewport(), banner_point(console) + QPoint(12, 0));
    QTest::mouseRelease(console.viewport(), Qt::LeftButton, Qt::NoModifier, banner_point(console) + QPoint(12, 0));
    EXPECT_TRUE(console.textCursor().hasSelection());
    EXPECT_LT(console.textCursor().selectionStart(), console.inputStart());
}

TEST_F(ConsoleInput, KeysTypedWhileBusyWaitBelowTheOutput)
{
    // Makes the console busy without running a command, so the test needs no script thread and the
    // state holds still while it is checked.
    console.holdDisplay("");
    type("help use");
    press(Qt::Key_Return);
    type("hel");
    press(Qt::Key_Backspace);
    EXPECT_EQ(console.text(), "banner\n\n") << "the output is left alone";
    // Return closes "help use" into a waiting line with its line feed. The unfinished rest is kept
    // apart, where Backspace still edits it: "hel" becomes "he".
    EXPECT_EQ(console.waitingLines(), std::deque<std::string>{"help use\n"});
    EXPECT_EQ(console.typedAhead(), "he");
    EXPECT_TRUE(console.waitingView()->isVisible());
    EXPECT_EQ(console.waitingView()->text(), "waiting: help use  |  he");
}

TEST_F(ThreadedConsoleInput, LinesTypedOrPastedWhileBusyRunInOrderOnceItEnds)
{
    console.holdDisplay("");
    type("help use");
    press(Qt::Key_Return);
    // Both kinds of line ending close a line, so two lines join the queue and "hel" stays
    // unfinished. The "p" typed next is added to it, giving "help", which isn't run because no
    // Enter follows.
    QGuiApplication::clipboard()->setText("help apply\r\nhelp set\nhel");
    press(Qt::Key_V, Qt::ControlModifier);
    type("p");
    console.releaseDisplay("");
    ASSERT_TRUE(gui_test::eventually([&] { return console.commandMode() && console.waitingLines().empty(); }))
        << console.text();
    // A second wait, because an empty queue doesn't yet mean that the last output and the
    // left-over input are on display.
    ASSERT_TRUE(gui_test::eventually([&] { return console.text().ends_with("command: help"); })) << console.text();
    const std::string text = console.text();
    const auto use = text.find("command: help use\n");
    const auto apply = text.find("command: help apply\n");
    const auto set = text.find("command: help set\n");
    ASSERT_NE(use, std::string::npos) << text;
    EXPECT_LT(use, apply) << text;
    EXPECT_LT(apply, set) << text;
    // The newest entry is the last finished line, which shows that the left-over "help" was not
    // run.
    EXPECT_EQ(console.recalledLines().front(), "help set\n");
    EXPECT_FALSE(console.waitingView()->isVisible());
}

TEST_F(ThreadedConsoleInput, PastedLinesRunInOrderAndTheRestStaysAsInput)
{
    QGuiApplication::clipboard()->setText("help use\nhelp apply\nhe");
    // Typing and deleting one letter leaves the input empty again, so the paste begins a fresh
    // line.
    type("x");
    press(Qt::Key_Backspace);
    press(Qt::Key_Insert, Qt::ShiftModifier);
    ASSERT_TRUE(gui_test::eventually([&] { return console.commandMode() && console.text().ends_with("command: he"); }))
        << console.text();
    const std::string text = console.text();
    EXPECT_LT(text.find("command: help use\n"), text.find("command: help apply\n")) << text;
    EXPECT_EQ(input(), "he");
}

// The click puts the caret into the banner. The line typed next must still go whole to the input,
// with no letter landing in the earlier output.
TEST_F(ThreadedConsoleInput, LineTypedIntoEarlierOutputRunsAsTyped)
{
    enter("help properties");
    QTest::mouseClick(console.viewport(), Qt::LeftButton, Qt::NoModifier, banner_point(console));
    enter("help use");
    const std::string text = console.text();
    EXPECT_TRUE(text.starts_with("banner\n\ncommand: help properties\n")) << text;
    EXPECT_NE(text.find("command: help use\nusage: use"), std::string::npos) << text;
    // Leaves out the first letter so that the word is found whether or not it is capitalized.
    EXPECT_EQ(text.find("nknown"), std::string::npos) << text;
}

} // namespace
