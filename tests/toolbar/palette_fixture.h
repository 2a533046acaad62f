#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include <QTest>
#include <gtest/gtest.h>

#include "script/engine.h"
#include "script/object_manager.h"
#include "shell/be_window.h"
#include "support/gui_test_support.h"
#include "terrain/heightfield.h"
#include "toolbar/cmnd_button.h"
#include "toolbar/toolbar_item.h"
#include "toolbar/toolbar_win.h"
#include "view/widget/toolbox.h"

// The editor window with its terrain and tools, and the palette over it,
// created, shown and hidden and published as start-up does.
class palette_test : public ::testing::Test
{
  protected:
    palette_test() : palette(*v_gui::create_tool_palette(window.scripts(), &window))
    {
        window.show();
        palette.show();
        palette.hide();
        v_gui::inittoolbox(&palette);
    }

    ~palette_test() override
    {
        settle();
        std::lock_guard idle(engine().lock);
        if (engine().object)
            engine().releaseobject();
        engine().object_name.clear();
        engine().capture_input = false;
        engine().properties_mode = false;
        v_gui::inittoolbox(nullptr);
    }

    static terrainscript::engine &engine() { return *terrainscript::scriptengine(); }
    v_gui::toolbarView &list() { return *palette.list_view; }
    v_toolbar::sliderWin &editor() { return *palette.slider_editor; }
    v_gui::cmndLine &console() { return *window.console; }

    v_gui::cmndButton *tool(const std::string &label)
    {
        for (int i = 0; i < list().topLevelItemCount(); ++i)
            if (auto *button = static_cast<v_gui::cmndButton *>(list().topLevelItem(i)); button->label == label)
                return button;
        ADD_FAILURE() << "no tool " << label;
        return nullptr;
    }

    // The row of `property` (for a point, its x property) under the tool.
    v_toolbar::toolbarItem *row(const std::string &label, const std::string &property)
    {
        v_gui::cmndButton *button = tool(label);
        for (int i = 0; button && i < button->childCount(); ++i)
            if (auto *item = static_cast<v_toolbar::toolbarItem *>(button->child(i)); item->property == property)
                return item;
        ADD_FAILURE() << "no row " << property << " under " << label;
        return nullptr;
    }

    // Scrolled into view first, as a user scrolls to a row below the palette's edge.
    QPoint centre_of(QTreeWidgetItem *item)
    {
        list().scrollToItem(item);
        return list().visualItemRect(item).center();
    }

    void click(QTreeWidgetItem *item) { QTest::mouseClick(list().viewport(), Qt::LeftButton, {}, centre_of(item)); }

    // As the window system delivers one: press, release, then the double click.
    void double_click(QTreeWidgetItem *item)
    {
        const QPoint at = centre_of(item);
        QTest::mouseClick(list().viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list().viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(list().viewport(), Qt::LeftButton, {}, at);
    }

    // A right click on the terrain calls the palette up.
    void call_up()
    {
        QTest::mouseClick(window.view, Qt::RightButton, {}, QPoint(300, 200));
        ASSERT_TRUE(gui_test::eventually([&] { return palette.isVisible(); }));
    }

    // Selects a tool and waits for the engine to have selected it.
    void select(const std::string &label)
    {
        click(tool(label));
        ASSERT_TRUE(gui_test::eventually([&] { return shows("Selected \"" + tool(label)->name + "\"\n"); }))
            << console().text();
    }

    // Opens the slider editor on a numeric row of a tool.
    void open_editor(const std::string &label, const std::string &property)
    {
        if (!tool(label)->isSelected())
            select(label);
        double_click(row(label, property));
        ASSERT_TRUE(gui_test::eventually([&] { return editor().isVisible(); }));
    }

    // Waits until everything handed to the script thread so far has run and
    // what it reported back to the GUI has been carried out.
    void settle()
    {
        auto done = std::make_shared<std::atomic<bool>>(false);
        window.scripts().post_task([done] { *done = true; });
        ASSERT_TRUE(gui_test::eventually([&] { return done->load(); }));
        QCoreApplication::processEvents();
    }

    bool shows(const std::string &text) { return console().text().find(text) != std::string::npos; }
    bool prompt_back() { return console().commandMode() && console().text().ends_with(v_gui::cmndLine::prompt); }

    // The text the row shows once it has been drawn again.
    std::string shown_value(v_toolbar::toolbarItem *item)
    {
        list().grab();
        return item->valueText();
    }

    static float float_property(const std::string &object, const std::string &name)
    {
        float value = -1.0f;
        EXPECT_EQ(terrainscript::objectmgr()->get_float_property(object, name, &value), 0) << name;
        return value;
    }

    // Whether any height has left the flat start.
    static bool terrain_changed()
    {
        std::lock_guard idle(terrainscript::scriptengine()->lock);
        const terrainutil::heightfield &hf = *hfMgr();
        for (std::uint32_t y = 0; y < hf.height(); ++y)
            for (std::uint32_t x = 0; x < hf.width(); ++x)
                if (hf.heightat(float(x), float(y)) != 100.0f)
                    return true;
        return false;
    }

    static std::int32_t int_property(const std::string &object, const std::string &name)
    {
        std::int32_t value = -1;
        EXPECT_EQ(terrainscript::objectmgr()->get_int_property(object, name, &value), 0) << name;
        return value;
    }

    v_gui::beWindow window{{50, 50, 600, 400}, "vellacor"};
    v_gui::toolbarWin &palette;
};
