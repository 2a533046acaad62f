/*
 * Drives a running editor through its console and checks the text that comes back. One test
 * compares the colour of a diagnostic with that of ordinary output, one cancels a waiting point
 * request with Esc, and one reads the listing in the tools help window. Effects that may arrive
 * later are polled for before anything that depends on them is checked.
 */
#include <string>

#include <QTextBlock>
#include <QTextCursor>

#include "editor_fixture.h"

namespace
{

using ThreadedEditorHelp = editor_test;

QColor colour_at(const QTextDocument &document, int position)
{
    // The cursor's constructor takes a non-const document, though this one only reads.
    // charFormat() describes the character before the cursor, hence position + 1: to read
    // character 0 the cursor stands at 1.
    QTextCursor c(const_cast<QTextDocument *>(&document));
    c.setPosition(position + 1);
    return c.charFormat().foreground().color();
}

TEST_F(ThreadedEditorHelp, TheConsoleShowsDiagnosticsSetApartFromTheEnginesOutput)
{
    enter("use \"cf-builder\"");
    enter("set \"ridge-width\" = 6");
    const std::string diagnostic = "! cf-builder has no integer property \"ridge-width\"; it is a float: write 6.0\n";
    ASSERT_TRUE(shows("command: set \"ridge-width\" = 6\n" + diagnostic + "command: ")) << console().text();

    const QTextDocument &document = *console().document();
    const int mark = document.find(QString::fromStdString(diagnostic.substr(0, 12))).selectionStart();
    // characterCount() includes the closing paragraph separator, so one less is the length of the
    // text, and taking off the prompt's length gives the first character of the last prompt.
    const int prompt = document.characterCount() - 1 - int(std::string(v_gui::cmndLine::prompt).size());
    const int selected = document.find("Selected").selectionStart();
    EXPECT_NE(colour_at(document, mark), colour_at(document, selected)) << "set apart";
    EXPECT_EQ(colour_at(document, prompt), colour_at(document, selected)) << "what follows is plain again";

    enter("use \"cf-buidler\"");
    EXPECT_TRUE(shows("because it is unknown.\n! use: no object is called \"cf-buidler\"; did you mean "
                      "\"cf-builder\"?\ncommand: "))
        << console().text();
}

TEST_F(ThreadedEditorHelp, EscEndsAWaitingPointRequestAndTheNextLineIsACommand)
{
    enter("use \"cf-peak-builder\"");
    EXPECT_FALSE(window.cancel_point_action->isEnabled());
    console().runLine("getmousepoint \"start-x\", \"start-y\"\n");
    ASSERT_TRUE(gui_test::eventually([&] { return window.cancel_point_action->isEnabled(); }));
    ASSERT_TRUE(gui_test::eventually([&] { return console().commandMode(); }));
    QTest::keyClick(&console(), Qt::Key_Escape);
    ASSERT_TRUE(gui_test::eventually([&] { return prompt_back(); })) << console().text();
    EXPECT_TRUE(
        shows("Enter (X,Y) coordinate: \n! getmousepoint: no point taken; \"start-x\" and \"start-y\" keep their "
              "values\ncommand: "))
        << console().text();
    EXPECT_FALSE(window.cancel_point_action->isEnabled());
    EXPECT_FALSE(view().point_capture.load());

    // Were the request still waiting, this line would be read as a coordinate and no usage text
    // would appear.
    enter("help release");
    EXPECT_NE(console().text().find("usage: release"), std::string::npos) << "taken as a command, not a point";
}

TEST_F(ThreadedEditorHelp, HelpToolsListsEveryToolsPropertiesAsListDoes)
{
    enter("use \"cf-builder\"");
    // Setting a value before the window is refreshed lets the test tell current values from a
    // fixed listing.
    enter("set \"ridge-height\" = 0.49");
    window.tools_help_window->refreshAndShow();
    ASSERT_TRUE(gui_test::eventually([&] { return window.tools_help_window->isVisible(); }));
    const std::string shown = window.tools_help_window->text->toPlainText().toStdString();
    EXPECT_TRUE(shown.starts_with("list\nbitmap-editor-view\nbrush\ncf-builder\n")) << shown;
    EXPECT_NE(shown.find("list \"cf-builder\"\ncf-builder:\n  \"num-iterations\" = 1000  integer, default 1000"),
              std::string::npos)
        << shown;
    EXPECT_NE(shown.find("\"ridge-height\" = 0.49"), std::string::npos) << shown;
    EXPECT_NE(shown.find("list \"fractal-deposit\"\nfractal-deposit:\n"), std::string::npos) << shown;
}

} // namespace
