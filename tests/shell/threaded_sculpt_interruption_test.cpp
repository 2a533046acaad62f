#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <QApplication>
#include <QMouseEvent>

#include "editor_fixture.h"
#include "terrain/io/heightmap_file.h"
#include "terrain/sculpt/brush.h"
#include "terrain/sculpt/stroke_path.h"

// Whatever cuts a drag in sculpt mode short, the terrain gets the stroke
// painted so far exactly once (or, on Esc, not at all), the console shows
// exactly the strokes it got, and the picture is the terrain's afterwards.
namespace
{

constexpr float flat_height = 100.0f;
constexpr float strength = 3.0f;

bool same_heights(const terrainutil::heightfield &a, const terrainutil::heightfield &b)
{
    return a.width() == b.width() && a.height() == b.height() &&
           std::memcmp(a.data(), b.data(), sizeof(float) * a.width() * a.height()) == 0;
}

class sculpt_drag_test : public editor_test
{
  public:
    sculpt_drag_test()
    {
        enter("use \"brush\"");
        enter("set \"strength\" = 3.0");
        enter("release");
        window.sculpt_mode_action->setChecked(true);
        std::filesystem::create_directories(dir);
    }
    ~sculpt_drag_test() override { std::filesystem::remove_all(dir); }

    void mouse(QEvent::Type type, QPoint at, Qt::MouseButtons held)
    {
        QMouseEvent e(type, QPointF(at), view().mapToGlobal(QPointF(at)), Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(&view(), &e);
    }
    // Presses at (40, 60) and drags to (100, 60); the preview painted so far.
    terrainutil::heightfield drag_partway()
    {
        mouse(QEvent::MouseButtonPress, {40, 60}, Qt::LeftButton);
        mouse(QEvent::MouseMove, {70, 60}, Qt::LeftButton);
        mouse(QEvent::MouseMove, {100, 60}, Qt::LeftButton);
        return view().shownHeights();
    }
    // What the user goes on to do after the interruption: nothing of it may paint.
    void drag_on_and_release()
    {
        mouse(QEvent::MouseMove, {130, 90}, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, {130, 90}, Qt::NoButton);
    }

    // The stroke lines the console shows as run, in order.
    std::vector<std::string> stroke_lines()
    {
        std::vector<std::string> lines;
        std::istringstream text(console().text());
        const std::string shown = std::string(v_gui::cmndLine::prompt) + "stroke ";
        for (std::string line; std::getline(text, line);)
            if (const std::size_t at = line.find(shown); at != std::string::npos)
                lines.push_back(line.substr(at + shown.size() - 7));
        return lines;
    }
    bool one_stroke_ran() { return prompt_back() && !stroke_lines().empty(); }

    // The heights of `line` run on a fresh terrain.
    static terrainutil::heightfield heights_of(const std::string &line)
    {
        std::string error;
        const auto points = terrainutil::parse_stroke_points(line.substr(line.find(' ') + 1), error);
        EXPECT_TRUE(points) << line << ": " << error;
        terrainutil::heightfield hf(1024, 1024, flat_height);
        terrainutil::brush b;
        b.set_float_property("strength", strength);
        if (points)
            b.stroke(hf, *points, {});
        return hf;
    }
    terrainutil::heightfield terrain_now()
    {
        std::lock_guard idle(terrainscript::scriptengine()->lock);
        return *hfMgr();
    }
    bool picture_is_terrain() { return same_heights(view().shownHeights(), terrain_now()); }
    // The session saved now, replayed by vellacor-cli.
    terrainutil::heightfield session_replayed()
    {
        enter("save-session \"" + (dir / "session.ts").string() + "\"");
        const std::string replay = std::string(VELLACOR_CLI) + " --quiet --save '" + (dir / "replayed.hf").string() +
                                   "' '" + (dir / "session.ts").string() + "' </dev/null >/dev/null";
        EXPECT_EQ(std::system(replay.c_str()), 0);
        terrainutil::heightfield replayed;
        std::string error;
        EXPECT_TRUE(terrainutil::open_heightmap(replayed, (dir / "replayed.hf").string(), error)) << error;
        return replayed;
    }
    void undo()
    {
        ASSERT_TRUE(gui_test::eventually([&] { return window.undo_action->isEnabled(); }, 60000));
        window.undo_action->trigger();
    }

    // After the one stroke has run: its line is the stroke painted so far,
    // the terrain, the picture and the session replayed are what the line
    // makes of a fresh terrain, and undo gives back the flat terrain exactly.
    void expect_the_stroke_so_far()
    {
        ASSERT_TRUE(gui_test::eventually([&] { return one_stroke_ran(); }, 60000)) << console().text();
        const std::vector<std::string> lines = stroke_lines();
        ASSERT_EQ(lines.size(), 1u) << console().text();
        std::string error;
        const auto points = terrainutil::parse_stroke_points(lines[0].substr(7), error);
        ASSERT_TRUE(points) << lines[0];
        const double zoom = view().zoom();
        EXPECT_FLOAT_EQ(points->front().x, float(40 / zoom)) << lines[0];
        EXPECT_FLOAT_EQ(points->back().x, float(100 / zoom)) << lines[0];
        EXPECT_FLOAT_EQ(points->back().y, float(60 / zoom)) << lines[0];
        const terrainutil::heightfield expected = heights_of(lines[0]);
        EXPECT_TRUE(same_heights(terrain_now(), expected));
        EXPECT_TRUE(gui_test::eventually([&] { return picture_is_terrain(); }, 60000));
        EXPECT_TRUE(same_heights(session_replayed(), expected));
        undo();
        const terrainutil::heightfield flat(1024, 1024, flat_height);
        EXPECT_TRUE(
            gui_test::eventually([&] { return same_heights(terrain_now(), flat) && picture_is_terrain(); }, 60000));
    }

    // The interruptions, as a user makes them.
    void turn_sculpt_mode_off()
    {
        QTest::keyClick(&window, Qt::Key_B, Qt::ControlModifier);
        EXPECT_FALSE(view().sculptMode());
    }
    void activate_another_window()
    {
        other_window.show();
        other_window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&other_window));
    }
    // The button comes up over a popup or another window: the view finds it
    // up on the next move.
    void lose_the_release() { mouse(QEvent::MouseMove, {110, 70}, Qt::NoButton); }

    void open_from_the_menu() { QTest::keyClick(&window, Qt::Key_O, Qt::ControlModifier); }
    void new_terrain_from_the_menu() { QTest::keyClick(&window, Qt::Key_N, Qt::ControlModifier); }
    void close_the_window() { window.close(); }

    QWidget other_window;
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("vellacor-sculpt-" + std::to_string(::getpid()));
};

using ThreadedSculptDrag = sculpt_drag_test;

struct interruption {
    const char *name;
    void (sculpt_drag_test::*interrupt)();
};

void PrintTo(const interruption &i, std::ostream *os)
{
    *os << i.name;
}

class SculptDragInterruption : public sculpt_drag_test, public ::testing::WithParamInterface<interruption>
{
};

TEST_P(SculptDragInterruption, EndsTheStrokeAsItsReleaseWould)
{
    const terrainutil::heightfield preview = drag_partway();
    ASSERT_FALSE(same_heights(preview, terrainutil::heightfield(1024, 1024, flat_height)));
    (this->*GetParam().interrupt)();
    drag_on_and_release();
    expect_the_stroke_so_far();
}

INSTANTIATE_TEST_SUITE_P(
    Threaded, SculptDragInterruption,
    ::testing::Values(interruption{"SculptModeTurnedOff", &sculpt_drag_test::turn_sculpt_mode_off},
                      interruption{"AnotherWindowActivated", &sculpt_drag_test::activate_another_window},
                      interruption{"ReleaseLostElsewhere", &sculpt_drag_test::lose_the_release}),
    [](const ::testing::TestParamInfo<interruption> &info) { return std::string(info.param.name); });

// Open, New Terrain and closing the window ask about unsaved changes: the
// stroke just painted is one, though the terrain was unchanged before it.
class SculptDragBeforeAQuestion : public sculpt_drag_test, public ::testing::WithParamInterface<interruption>
{
};

TEST_P(SculptDragBeforeAQuestion, KeepsTheStrokeAndAsksAboutIt)
{
    drag_partway();
    (this->*GetParam().interrupt)();
    ASSERT_TRUE(gui_test::eventually([&] { return window.unsaved_panel->isVisible(); }, 60000));
    ASSERT_EQ(stroke_lines().size(), 1u) << console().text();
    EXPECT_TRUE(same_heights(terrain_now(), heights_of(stroke_lines()[0])));
    window.unsaved_panel->button(QMessageBox::Cancel)->click();
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.open_panel->isVisible());
    EXPECT_FALSE(window.new_terrain_panel->isVisible());
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    drag_on_and_release();
    expect_the_stroke_so_far();
}

INSTANTIATE_TEST_SUITE_P(Threaded, SculptDragBeforeAQuestion,
                         ::testing::Values(interruption{"Open", &sculpt_drag_test::open_from_the_menu},
                                           interruption{"NewTerrain", &sculpt_drag_test::new_terrain_from_the_menu},
                                           interruption{"CloseTheWindow", &sculpt_drag_test::close_the_window}),
                         [](const ::testing::TestParamInfo<interruption> &info) {
                             return std::string(info.param.name);
                         });

// A command from the menu goes after the stroke painted so far, which lands
// on the terrain it was painted on: one undo takes back the command alone.
TEST_F(ThreadedSculptDrag, ACommandFromTheMenuGoesAfterTheStrokeSoFar)
{
    drag_partway();
    QTest::keyClick(&window, Qt::Key_S, Qt::AltModifier);
    drag_on_and_release();
    ASSERT_TRUE(gui_test::eventually(
        [&] { return prompt_back() && shows("smooth\n" + std::string(v_gui::cmndLine::prompt)); }, 60000))
        << console().text();
    const std::string text = console().text();
    ASSERT_EQ(stroke_lines().size(), 1u) << text;
    EXPECT_LT(text.find("stroke "), text.find("smooth")) << text;
    const terrainutil::heightfield stroked = heights_of(stroke_lines()[0]);
    EXPECT_FALSE(same_heights(terrain_now(), stroked));
    undo();
    EXPECT_TRUE(
        gui_test::eventually([&] { return same_heights(terrain_now(), stroked) && picture_is_terrain(); }, 60000));
}

// Esc cancels the drag, as it cancels a drag anywhere: nothing is sent, the
// picture is the terrain's again, and a run in progress is not what it stops.
TEST_F(ThreadedSculptDrag, EscapeCancelsTheStrokeAndItsPreview)
{
    // Where the drag ends, so that the pointer's read-outs are where they will be.
    gui_test::move_pointer(view(), {130, 90});
    const QImage before = painted("sculpt-before");
    const terrainutil::heightfield flat = terrain_now();
    EXPECT_FALSE(same_heights(drag_partway(), flat));
    QTest::keyClick(&console(), Qt::Key_Escape);
    EXPECT_TRUE(same_heights(view().shownHeights(), flat));
    drag_on_and_release();
    enter("# after the drag");
    EXPECT_TRUE(stroke_lines().empty()) << console().text();
    EXPECT_TRUE(same_heights(terrain_now(), flat));
    EXPECT_EQ(painted("sculpt-cancelled"), before);
    EXPECT_FALSE(window.undo_action->isEnabled());
    // Esc is the console's again once the drag is over.
    EXPECT_FALSE(view().stroking());
}

// A line typed mid-drag runs at once, but the picture keeps the preview
// until the stroke ends: a masked stroke goes on painting over the heights
// it began on even when the line gives the terrain another size.
TEST_F(ThreadedSculptDrag, ALineThatResizesTheTerrainMidDragLeavesThePreviewAlone)
{
    enter("use \"brush\"");
    enter("mask-paint 70,60");
    enter("release");
    enter("use \"mask\"");
    enter("set \"source\" = \"painted\"");
    enter("release");
    drag_partway();
    const terrainutil::heightfield preview = view().shownHeights();
    QTest::keyClicks(&console(), "new-terrain 256");
    QTest::keyClick(&console(), Qt::Key_Return);
    ASSERT_TRUE(gui_test::eventually([&] { return prompt_back() && terrain_now().width() == 256; }, 60000))
        << console().text();
    EXPECT_TRUE(same_heights(view().shownHeights(), preview));
    drag_on_and_release();
    ASSERT_TRUE(gui_test::eventually([&] { return prompt_back() && !stroke_lines().empty(); }, 60000))
        << console().text();
    EXPECT_EQ(stroke_lines().size(), 1u) << console().text();
    EXPECT_TRUE(gui_test::eventually([&] { return picture_is_terrain(); }, 60000));
    EXPECT_EQ(view().shownHeights().width(), 256u);
}

// A long winding drag makes a line of more than a thousand characters,
// entered whole; what is typed in the console meanwhile stays typed.
TEST_F(ThreadedSculptDrag, ALongStrokeIsEnteredWholeAheadOfWhatIsTyped)
{
    QTest::keyClicks(&console(), "use");
    const double zoom = view().zoom();
    std::vector<platform::point> path;
    QPoint at;
    for (int i = 0; i < 200; ++i) {
        at = QPoint(200 + 2 * i, i % 2 ? 150 : 250);
        mouse(i == 0 ? QEvent::MouseButtonPress : QEvent::MouseMove, at, Qt::LeftButton);
        path.push_back({float(at.x() / zoom), float(at.y() / zoom)});
    }
    mouse(QEvent::MouseButtonRelease, at, Qt::NoButton);
    const std::string typed_again = std::string(v_gui::cmndLine::prompt) + "use";
    ASSERT_TRUE(gui_test::eventually(
        [&] { return console().commandMode() && shows(typed_again) && !stroke_lines().empty(); }, 60000))
        << console().text();
    const std::string line = stroke_lines().at(0);
    EXPECT_GT(line.size(), 1100u);
    terrainutil::brush b;
    b.set_float_property("strength", strength);
    EXPECT_EQ(line, "stroke " + terrainutil::stroke_points_text(terrainutil::thinned_path(path, 0.5 * b.step())));
    EXPECT_TRUE(same_heights(terrain_now(), heights_of(line)));
    EXPECT_TRUE(gui_test::eventually([&] { return picture_is_terrain(); }, 60000));
}

} // namespace
