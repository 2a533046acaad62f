#pragma once

#include <memory>
#include <string>

#include <QTest>
#include <gtest/gtest.h>

#include "shell/cmnd_line.h"
#include "shell/script_thread.h"
#include "support/gui_test_support.h"

// A shown console with a banner and its prompt, executing on its own script
// thread, which stops before the console goes.
class console_test : public ::testing::Test
{
  protected:
    console_test()
    {
        console.setPlainText("banner\n\n");
        console.makeCommandMode();
        console.show();
    }
    ~console_test() override { scripts.reset(); }

    void type(const std::string &text) { QTest::keyClicks(&console, QString::fromStdString(text)); }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(&console, key, modifiers);
    }
    // The text after the prompt.
    std::string input() const { return console.text().substr(std::size_t(console.inputStart())); }
    int caret() const { return console.textCursor().position(); }
    bool prompt_back() const { return console.commandMode() && console.text().ends_with(v_gui::cmndLine::prompt); }
    // Types the line, presses Enter and waits until the prompt is back.
    void enter(const std::string &line)
    {
        type(line);
        press(Qt::Key_Return);
        ASSERT_TRUE(gui_test::eventually([&] { return prompt_back(); })) << console.text();
    }

    std::unique_ptr<v_gui::script_thread> scripts = std::make_unique<v_gui::script_thread>();
    v_gui::cmndLine console{*scripts};
};
