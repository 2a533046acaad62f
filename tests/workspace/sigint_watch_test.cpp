#include <csignal>
#include <gtest/gtest.h>

#include "terrain/heightfield.h"
#include "workspace/sigint_watch.h"

namespace
{

volatile std::sig_atomic_t own_handler_calls = 0;
extern "C" void own_handler(int)
{
    own_handler_calls = own_handler_calls + 1;
}

// The Python module catches SIGINT only during a call: the handler found
// before (Python's) must be back after it, and an interrupt then must not
// cancel anything.
TEST(SigintWatch, CatchesWhileItLivesThenPutsBackTheHandlerFound)
{
    struct sigaction own = {}, saved = {};
    own.sa_handler = own_handler;
    sigemptyset(&own.sa_mask);
    sigaction(SIGINT, &own, &saved);

    terraintool::run_control control;
    v_gui::sigint_watch watch(control);
    terrainutil::heightfield hf(64, 64);
    {
        v_gui::sigint_watch::catching catching(watch);
        control.start_run();
        std::raise(SIGINT);
        EXPECT_TRUE(watch.interrupted());
        EXPECT_TRUE(control.cancel_requested());
        watch.run_finished("rain-erode", hf, true);
        EXPECT_EQ(watch.cancelled_run(), "rain-erode");
    }
    std::raise(SIGINT);
    EXPECT_EQ(own_handler_calls, 1);

    // Forgotten for the next call: its runs go ahead.
    watch.reset();
    EXPECT_FALSE(watch.interrupted());
    EXPECT_EQ(watch.cancelled_run(), "");
    control.start_run();
    watch.run_starting("rain-erode", hf);
    EXPECT_FALSE(control.cancel_requested());
    sigaction(SIGINT, &saved, nullptr);
}

} // namespace
