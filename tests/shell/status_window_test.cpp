/*
 * Covers the status window: a bar that shows a title and a fraction, fed by messages that any
 * thread may post. The tests with a fixture register their window first, post through the platform
 * functions or hand it a message directly, and then read the title, the percent or the painted
 * pixels. Posts land only once the GUI thread handles events, so checks after a post wait with
 * eventually(), while direct calls are checked at once.
 */
#include <thread>

#include <gtest/gtest.h>

#include "platform/status_sink.h"
#include "shell/status_window.h"
#include "support/gui_test_support.h"

namespace
{

using gui_test::bgr;

constexpr bgr white{255, 255, 255};
constexpr bgr red{0, 0, 255};
constexpr bgr black{0, 0, 0};

class StatusWindow : public ::testing::Test
{
  protected:
    StatusWindow()
    {
        // Registration makes this window the one that the posting functions reach, so it comes
        // before a test posts anything.
        initStatusWindow(&window);
        window.show();
    }

    statusWin window{{400, 50, 600, 75}, "status-window"};
};

TEST_F(StatusWindow, StartsFullWithTheInitialTitle)
{
    EXPECT_EQ(window.windowTitle(), "status-window");
    EXPECT_EQ(window.status_view->width(), 201);
    EXPECT_EQ(window.status_view->height(), 26);
    EXPECT_EQ(window.status_view->title, "Initializing...");
    EXPECT_EQ(window.status_view->percent, 1.0f);
    const QImage image = gui_test::screenshot(*window.status_view, "status-initial");
    EXPECT_EQ(gui_test::pixel_at(image, 194, 17), red);
}

TEST_F(StatusWindow, HalfFractionFillsFiveToOneHundredInsideTheOutline)
{
    platform::post_status_title("Eroding ridge");
    platform::post_status_percent(0.5f);
    // The title was posted before the percent, so its check below needs no wait of its own. 0.5 is
    // exact in binary, which makes the == comparison sound.
    ASSERT_TRUE(gui_test::eventually([&] { return window.status_view->percent == 0.5f; }));
    EXPECT_EQ(window.status_view->title, "Eroding ridge");
    const QImage image = gui_test::screenshot(*window.status_view, "status-half");

    // The outline runs from x 5 to x 195, a span of 190. Half of it is 95, and 5 + 95 = 100 is the
    // last red column; 101 to 194 stay white.
    for (int x = 6; x <= 100; ++x)
        EXPECT_EQ(gui_test::pixel_at(image, x, 17), red) << "x " << x;
    for (int x = 101; x <= 194; ++x)
        EXPECT_EQ(gui_test::pixel_at(image, x, 17), white) << "x " << x;
    for (int y = 15; y <= 20; ++y) {
        EXPECT_EQ(gui_test::pixel_at(image, 5, y), black) << "left edge, y " << y;
        EXPECT_EQ(gui_test::pixel_at(image, 195, y), black) << "right edge, y " << y;
    }
    for (int x = 5; x <= 195; ++x) {
        EXPECT_EQ(gui_test::pixel_at(image, x, 15), black) << "top edge, x " << x;
        EXPECT_EQ(gui_test::pixel_at(image, x, 20), black) << "bottom edge, x " << x;
    }
    // One pixel beyond the right, left and bottom edges, to show that neither the outline nor the
    // fill spills over.
    EXPECT_EQ(gui_test::pixel_at(image, 196, 17), white);
    EXPECT_EQ(gui_test::pixel_at(image, 4, 17), white);
    EXPECT_EQ(gui_test::pixel_at(image, 100, 21), white);
}

TEST_F(StatusWindow, MessagesChangeOnlyWhatTheyCarry)
{
    struct post_case {
        const char *what;
        platform::message m;
        float percent;
        std::string title;
    };
    platform::message no_title(platform::status_title_what);
    platform::message no_percent(platform::status_percent_what);
    // Both fields are present and well formed here, so only the message code can be the reason for
    // ignoring it.
    platform::message other(0x001000FD);
    other.add_string("Title", "other");
    other.add_float("Percent", 0.25f);
    platform::message quarter(platform::status_percent_what);
    quarter.add_float("Percent", 0.25f);

    window.status_view->title = "before";
    window.status_view->percent = 0.75f;
    // The cases share one window and build on each other, so their order matters: the third sets
    // 0.25, which the fourth still expects. A missing percent keeps the old value, but a missing
    // title empties it.
    for (const post_case &c :
         {post_case{"other code", other, 0.75f, "before"},
          post_case{"percent without its field", no_percent, 0.75f, "before"},
          post_case{"fraction", quarter, 0.25f, "before"}, post_case{"title without its field", no_title, 0.25f, ""}}) {
        window.MessageReceived(c.m);
        EXPECT_EQ(window.status_view->percent, c.percent) << c.what;
        EXPECT_EQ(window.status_view->title, c.title) << c.what;
    }
}

TEST_F(StatusWindow, ClosingHidesItAndPostsStillArrive)
{
    window.close();
    EXPECT_FALSE(window.isVisible());
    // The :: picks the global function; inside this namespace the bare name means the fixture
    // class.
    EXPECT_EQ(::StatusWindow(), &window);
    platform::post_status_percent(0.125f);
    ASSERT_TRUE(gui_test::eventually([&] { return window.status_view->percent == 0.125f; }));
}

TEST_F(StatusWindow, NeverTakesTheFocus)
{
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(window.testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_EQ(window.focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(window.minimumHeight(), window.maximumHeight()) << "only horizontal resizing";
}

TEST(ThreadedStatusWindow, PostsFromManyThreadsNeverBlockAndTheLastOfEachThreadLands)
{
    statusWin window{{400, 50, 600, 75}, "status-window"};
    initStatusWindow(&window);
    {
        // The inner scope joins the posters at its end. The GUI thread handles no events while it
        // waits there, so a post that needed an answer from it would hang the test.
        std::vector<std::jthread> posters;
        for (int t = 0; t < 4; ++t)
            posters.emplace_back([] {
                // The loop includes 1000, so each thread ends on exactly 1.0 and the final value
                // doesn't depend on which thread finishes last.
                for (int i = 0; i <= 1000; ++i)
                    platform::post_status_percent(float(i) / 1000.0f);
            });
    }
    EXPECT_TRUE(gui_test::eventually([&] { return window.status_view->percent == 1.0f; }));
    platform::post_status_title("done");
    EXPECT_TRUE(gui_test::eventually([&] { return window.status_view->title == "done"; }));
}

} // namespace
