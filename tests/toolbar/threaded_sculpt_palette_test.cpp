#include <string>

#include "palette_fixture.h"

namespace
{

// The brush's and the mask's rows, driven as a user drives them, and the
// stroke typed after them.
class ThreadedSculptPalette : public palette_test
{
  protected:
    ThreadedSculptPalette() { call_up(); }

    // Opens the row's editor, types the value and commits it, as a user does.
    void type_into(const std::string &label, const std::string &property, const std::string &typed)
    {
        open_editor(label, property);
        editor().text_field->selectAll();
        QTest::keyClicks(editor().text_field, QString::fromStdString(typed));
        QTest::keyClick(editor().text_field, Qt::Key_Return);
        settle();
    }

    void enter(const std::string &line)
    {
        ASSERT_TRUE(gui_test::eventually([&] { return prompt_back(); })) << console().text();
        QTest::keyClicks(&console(), QString::fromStdString(line));
        QTest::keyClick(&console(), Qt::Key_Return);
        settle();
        ASSERT_TRUE(gui_test::eventually([&] { return prompt_back(); })) << console().text();
    }

    static float height_at(float x, float y)
    {
        std::lock_guard idle(terrainscript::scriptengine()->lock);
        return hfMgr()->heightat(x, y);
    }
};

TEST_F(ThreadedSculptPalette, BrushRowsSendTheirLinesAndTheNextStrokeUsesThem)
{
    select("sculpt brush");
    type_into("sculpt brush", "radius", "4");
    type_into("sculpt brush", "strength", "2");
    type_into("sculpt brush", "hardness", "1");
    type_into("sculpt brush", "spacing", "0.5");
    for (const char *line :
         {"set \"radius\" = 4.0\n", "set \"strength\" = 2.0\n", "set \"hardness\" = 1.0\n", "set \"spacing\" = 0.5\n"})
        EXPECT_TRUE(shows(std::string("command: ") + line)) << line << console().text();
    EXPECT_EQ(float_property("brush", "radius"), 4.0f);
    EXPECT_EQ(shown_value(row("sculpt brush", "radius")), "4.00");
    gui_test::screenshot(palette, "palette-sculpt-brush");

    enter("stroke 100,100");
    // A hard brush of radius 4 raises by the full strength out to its edge,
    // and nothing beyond it that the default radius of 24 would reach.
    EXPECT_EQ(height_at(100, 100), 102.0f);
    EXPECT_EQ(height_at(103, 100), 102.0f);
    EXPECT_EQ(height_at(105, 100), 100.0f);
    EXPECT_EQ(height_at(100, 112), 100.0f);
}

TEST_F(ThreadedSculptPalette, MaskRowsSendTheirLinesAndConfineTheNextStroke)
{
    enter("use \"mask\"");
    enter("set \"source\" = \"height\"");
    select("sculpt mask");
    type_into("sculpt mask", "low", "-5.5");
    type_into("sculpt mask", "high", "50");
    type_into("sculpt mask", "softness", "2.5");
    for (const char *line : {"set \"low\" = -5.5\n", "set \"high\" = 50.0\n", "set \"softness\" = 2.5\n"})
        EXPECT_TRUE(shows(std::string("command: ") + line)) << line << console().text();
    EXPECT_EQ(float_property("mask", "high"), 50.0f);
    gui_test::screenshot(palette, "palette-sculpt-mask");

    // The flat ground at 100 is outside the band the rows set: masked out.
    enter("stroke 100,100");
    EXPECT_EQ(height_at(100, 100), 100.0f);
    EXPECT_FALSE(terrain_changed());

    type_into("sculpt mask", "high", "150");
    enter("stroke 100,100");
    EXPECT_GT(height_at(100, 100), 100.0f);
}

} // namespace
