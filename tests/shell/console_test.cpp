#include <string>

#include "console_fixture.h"
#include "script/engine.h"

namespace
{

using ConsoleKeys = console_test;
// These execute lines: on the script thread, with output through the reader.
using ThreadedConsoleLines = console_test;

TEST_F(ConsoleKeys, BackspaceAndLeftArrowDoNothingRightAfterThePrompt)
{
    for (Qt::Key key : {Qt::Key_Backspace, Qt::Key_Left}) {
        const std::string before = console.text();
        press(key);
        EXPECT_EQ(console.text(), before) << "key " << key;
        EXPECT_EQ(caret(), console.inputStart()) << "key " << key;
    }
}

TEST_F(ConsoleKeys, BackspaceAndLeftArrowWorkInsideTheInput)
{
    type("abc");
    press(Qt::Key_Left);
    EXPECT_EQ(caret(), console.inputStart() + 2);
    press(Qt::Key_Backspace);
    EXPECT_EQ(input(), "ac");
}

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

TEST_F(ThreadedConsoleLines, UpShowsThenMovesOlderAndDownMovesNewerThenShows)
{
    enter("help properties");
    enter("help release");
    enter("help apply");

    press(Qt::Key_Up);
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

    for (int i = 0; i < 5; ++i)
        press(Qt::Key_Up);
    EXPECT_EQ(input(), "help properties\n") << "up past the oldest keeps showing it";
}

TEST_F(ThreadedConsoleLines, UpWithNoHistoryAndDownRightAfterEnterDoNothing)
{
    type("half");
    press(Qt::Key_Up);
    EXPECT_EQ(input(), "half");
    press(Qt::Key_Backspace);
    press(Qt::Key_Backspace);
    press(Qt::Key_Backspace);
    press(Qt::Key_Backspace);

    enter("help properties");
    press(Qt::Key_Down);
    EXPECT_EQ(input(), "");
}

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
    EXPECT_FALSE(console.commandMode());
    ASSERT_TRUE(gui_test::eventually([&] { return prompt_back(); }));
    EXPECT_TRUE(console.text().ends_with(
        "command: \nterrainscript::engine: could not execute command: \"\" because it is not a registered keyword.\n"
        "command: "))
        << console.text();
    ASSERT_EQ(console.recalledLines().size(), 1u);
    EXPECT_EQ(console.recalledLines().front(), "\n");
}

TEST_F(ThreadedConsoleLines, TypedLineShowsWhatItPrintedThenThePrompt)
{
    enter("help use");
    const std::string usage = terrainscript::scriptengine()->ops.at("use")->usage;
    EXPECT_TRUE(console.text().ends_with("command: help use\n" + usage + "command: ")) << console.text();
}

TEST_F(ThreadedConsoleLines, LineThatPrintsNothingGetsThePromptAtOnce)
{
    enter("help properties");
    EXPECT_TRUE(console.text().ends_with("command: help properties\ncommand: ")) << console.text();
}

TEST_F(ConsoleKeys, KeysTypedInDisplayModeAreLost)
{
    console.makeDisplayMode();
    const std::string before = console.text();
    type("use");
    press(Qt::Key_Return);
    EXPECT_EQ(console.text(), before);
    EXPECT_TRUE(console.recalledLines().empty());
}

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
    e.capture_input = true;
    console.makeDisplayMode();
    EXPECT_EQ(console.text(), "banner\n\n");
    console.makeCommandMode();
    EXPECT_EQ(console.text(), "banner\n\n") << "no prompt while a command waits for input";
    e.capture_input = false;
    console.makeDisplayMode();
    EXPECT_EQ(console.text(), "banner\n\n") << "and none to take away";
}

TEST_F(ThreadedConsoleLines, OutputOverAHalfTypedLineEndsItAndPromptsAgain)
{
    type("hal");
    std::cout << "news\n" << std::flush;
    ASSERT_TRUE(gui_test::eventually([&] { return prompt_back() && console.text().ends_with("news\ncommand: "); }));
    EXPECT_TRUE(console.text().ends_with("banner\n\nhalnews\ncommand: ")) << console.text();
    EXPECT_EQ(input(), "");
}

TEST_F(ThreadedConsoleLines, HistoryKeepsTheNewest1024Lines)
{
    const std::size_t lines = v_gui::cmndLine::history_limit + 3;
    for (std::size_t i = 0; i < lines; ++i)
        enter("help properties " + std::to_string(i));
    ASSERT_EQ(console.recalledLines().size(), v_gui::cmndLine::history_limit);
    EXPECT_EQ(console.recalledLines().front(), "help properties " + std::to_string(lines - 1) + "\n");
    EXPECT_EQ(console.recalledLines().back(), "help properties 3\n");
}

} // namespace
