/*
 * Draws palette rows into off-screen images and probes single pixels, so no window has to be
 * shown. Tool rows are checked for rings, bevel and icon in both selection states, property rows
 * for bullet, background and value text. Property rows find their values by object and property
 * name in the object manager, so a sample tool registers itself there for the length of each test.
 * A row refreshes its value text when it is drawn, which is why some tests draw and discard the
 * image.
 */
#include <memory>

#include <QDir>
#include <QPainter>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "script/object_manager.h"
#include "script/script_object.h"
#include "support/gui_test_support.h"
#include "toolbar/cmnd_button.h"
#include "toolbar/icon_file.h"
#include "toolbar/toolbar_item.h"

namespace
{

using gui_test::bgr;
using gui_test::pixel_at;

// The components run blue, green, red, so {0, 0, 255} is pure red.
constexpr bgr black{0, 0, 0};
constexpr bgr white{255, 255, 255};
constexpr bgr backdrop{255, 0, 255};

// A row drawn alone into a frame of 120 by 19 pixels at (0, 0), on magenta.
QImage drawn(v_gui::paletteRow &row, int height = 19)
{
    QImage image(200, height, QImage::Format_RGB32);
    image.fill(QColor(255, 0, 255));
    QPainter p(&image);
    QFont font = p.font();
    // A fixed pixel size keeps the text from growing with the desktop's default font, which would
    // shift the columns the tests probe.
    font.setPixelSize(11);
    p.setFont(font);
    row.DrawItem(p, QRect(0, 0, 120, height));
    return image;
}

QImage solid(QColor c)
{
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(c);
    return image;
}

// The outer colour is expected at x 1 and 3, the middle one at x 2 between them, and the face
// behind the label.
struct ring_case {
    bool selected;
    bgr outer, middle, face;
};

// Found by googletest through the type's namespace and used to describe the parameter in its
// output, so it must stay beside ring_case.
void PrintTo(const ring_case &c, std::ostream *os)
{
    *os << (c.selected ? "selected" : "not selected");
}

class PaletteToolRow : public ::testing::TestWithParam<ring_case>
{
};

TEST_P(PaletteToolRow, FramesTheIconInRedRingsBesideARaisedLabel)
{
    const ring_case c = GetParam();
    QTreeWidget list;
    auto *button = new v_gui::cmndButton(solid(Qt::green), "ridge-erode", "ridge");
    // An item can only be selected once it belongs to a tree widget, so this comes before
    // setSelected. The list then owns and deletes the button.
    list.addTopLevelItem(button);
    button->setSelected(c.selected);
    const QImage image = drawn(*button);

    // The icon square is 19 by 19 pixels: black edge, then the rings, then the icon.
    EXPECT_EQ(pixel_at(image, 0, 9), black);
    EXPECT_EQ(pixel_at(image, 1, 9), c.outer);
    EXPECT_EQ(pixel_at(image, 2, 9), c.middle);
    EXPECT_EQ(pixel_at(image, 3, 9), c.outer);
    EXPECT_EQ(pixel_at(image, 9, 9), (bgr{0, 255, 0}));
    // Label area: black edge, bevel, face.
    EXPECT_EQ(pixel_at(image, 60, 0), black);
    EXPECT_EQ(pixel_at(image, 119, 0), black);
    const bgr light{192, 192, 192}, dark{92, 92, 92};
    // Selection swaps the bevel: light on top and dark below becomes dark on top and light below,
    // so the label looks pressed in.
    EXPECT_EQ(pixel_at(image, 60, 1), c.selected ? dark : light);
    EXPECT_EQ(pixel_at(image, 60, 17), c.selected ? light : dark);
    EXPECT_EQ(pixel_at(image, 118, 9), c.selected ? light : dark);
    EXPECT_EQ(pixel_at(image, 110, 9), c.face);
}

INSTANTIATE_TEST_SUITE_P(States, PaletteToolRow,
                         ::testing::Values(ring_case{false, {0, 0, 64}, {0, 0, 128}, {160, 160, 160}},
                                           ring_case{true, {0, 0, 191}, {0, 0, 255}, {128, 128, 128}}));

TEST(PaletteToolRowIcon, AMissingIconLeavesTheSquareEmptyAndDrawsFrameAndLabel)
{
    v_gui::cmndButton button(v_toolbar::load_icon("./images/no-such-icon.png"), "cf-builder", "collagen/faulting");
    EXPECT_TRUE(button.icon.isNull());
    const QImage image = drawn(button);
    // The magenta fill shows through where no icon was painted.
    EXPECT_EQ(pixel_at(image, 9, 9), backdrop);
    EXPECT_EQ(pixel_at(image, 0, 9), black);
    EXPECT_EQ(pixel_at(image, 2, 9), (bgr{0, 0, 128}));
    EXPECT_EQ(pixel_at(image, 110, 9), (bgr{160, 160, 160}));
    // Looks for a pixel darker than anything else in this area. The face sums to 480 and even the
    // dark bevel to 276, so a sum under 150 must be text.
    bool label_drawn = false;
    for (int x = 22; x < 110; ++x)
        for (int y = 3; y < 16; ++y)
            if (const bgr c = pixel_at(image, x, y); c.red + c.green + c.blue < 150)
                label_drawn = true;
    EXPECT_TRUE(label_drawn);
}

TEST(PaletteToolRowIcon, IconsAreFoundOutsideTheirFolderToo)
{
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    const QString before = QDir::currentPath();
    // From an empty folder the relative paths lead nowhere by themselves, so load_icon has to find
    // the images another way.
    ASSERT_TRUE(QDir::setCurrent(elsewhere.path()));
    const QImage peak = v_toolbar::load_icon("./images/cf-peak-builder.png");
    const QImage shared = v_toolbar::load_icon("./images/cf-builder.png");
    // The current folder belongs to the whole process, so it is put back before anything else
    // runs.
    QDir::setCurrent(before);
    EXPECT_FALSE(peak.isNull());
    EXPECT_FALSE(shared.isNull());
}

// A tool with one property of each kind, registered for the test only.
class sample_tool : public terrainscript::script_object
{
  public:
    // Enters a plain pointer to itself in the manager's map. The destructor takes it out again, so
    // no lookup by name can reach a dead tool.
    sample_tool()
    {
        create_float_property("peak-size", 50.0f);
        create_int_property("num-iterations", 1000);
        create_float_property("start-x", 100.0f);
        create_float_property("start-y", 100.0f);
        terrainscript::objectmgr()->objects[name] = this;
    }
    ~sample_tool() override { terrainscript::objectmgr()->objects.erase(name); }
    void properties_changed() override {}
    static constexpr const char *name = "palette-row-test-tool";
};

class PaletteProperty : public ::testing::Test
{
  protected:
    sample_tool tool;
    // Declared after the tool and so destroyed first: the rows it owns are gone before the tool
    // leaves the manager.
    QTreeWidget list;
};

TEST_F(PaletteProperty, RowsReadTheLiveValueAtEveryDraw)
{
    v_toolbar::floatListItem peak(sample_tool::name, "peak-size", 500, 30000, 1, 0.01f);
    v_toolbar::intListItem iterations(sample_tool::name, "num-iterations", 1, 50000, 1);
    v_toolbar::pointListItem start(sample_tool::name, "start-x", "start-y");
    EXPECT_EQ(peak.valueText(), "50.00");
    EXPECT_EQ(start.valueText(), "100.00, 100.00");
    EXPECT_EQ(start.nameText(), "start-x, start-y");

    tool.set_float_property("peak-size", 60.0f);
    tool.set_int_property("num-iterations", 777);
    tool.set_float_property("start-x", 12.5f);
    // The text is still the one read earlier, since setting the property does not reach the row.
    // Drawing it reads 60 and turns "50.00" into "60.00".
    EXPECT_EQ(peak.valueText(), "50.00");
    drawn(peak);
    drawn(iterations);
    drawn(start);
    EXPECT_EQ(peak.valueText(), "60.00");
    EXPECT_EQ(iterations.valueText(), "777");
    EXPECT_EQ(start.valueText(), "12.50, 100.00");
}

TEST_F(PaletteProperty, BulletsTellTheKindAndASelectedRowIsInverted)
{
    auto *peak = new v_toolbar::floatListItem(sample_tool::name, "peak-size", 500, 30000, 1, 0.01f);
    auto *iterations = new v_toolbar::intListItem(sample_tool::name, "num-iterations", 1, 50000, 1);
    auto *start = new v_toolbar::pointListItem(sample_tool::name, "start-x", "start-y");
    list.addTopLevelItems({peak, iterations, start});

    // With "f" some 3 pixels wide the bullet column ends near x 8, its centre near 4.
    const QImage float_row = drawn(*peak, 15);
    // Red marks a float row, blue an integer row and black a point row.
    EXPECT_EQ(pixel_at(float_row, 4, 7), (bgr{0, 0, 255}));
    EXPECT_EQ(pixel_at(drawn(*iterations, 15), 4, 7), (bgr{255, 0, 0}));
    const QImage point_row = drawn(*start, 15);
    EXPECT_EQ(pixel_at(point_row, 4, 7), black);
    EXPECT_EQ(pixel_at(float_row, 119, 7), white);

    peak->setSelected(true);
    const QImage selected = drawn(*peak, 15);
    // Selection turns the background from white to black but leaves the bullet's colour.
    EXPECT_EQ(pixel_at(selected, 119, 7), black);
    EXPECT_EQ(pixel_at(selected, 4, 7), (bgr{0, 0, 255}));
    gui_test::screenshot(list, "palette-rows");
}

} // namespace
