#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "reference/random_terrain.h"
#include "support/tool_fixture.h"
#include "terrain/heightfield.h"
#include "terrain/rain_sweep.h"
#include "terrain/work_meter.h"

namespace
{

// One step that is long whatever the map: a stroke of millions of cells, a
// sweep of a map of four columns with such strokes, the smoothing of a whole map. Run
// with a null stop it takes the form that asks nothing, on a map of side `side`.
struct long_step {
    const char *what;
    std::uint32_t side;
    std::function<void(terrainutil::heightfield &, const std::function<bool()> *stop)> run;
    friend std::ostream &operator<<(std::ostream &os, const long_step &s) { return os << s.what; }
};

template <class Metered, class Plain> void either(const std::function<bool()> *stop, Metered metered, Plain plain)
{
    if (!stop)
        return plain();
    terrainutil::work_meter meter(*stop);
    metered(meter);
}

const long_step long_steps[] = {
    {"wide raise", 4,
     [](terrainutil::heightfield &hf, const std::function<bool()> *stop) {
         either(
             stop, [&](auto &meter) { hf.raise(3.5f, 2.0f, 0.25f, 1000000.0f, meter); },
             [&] { hf.raise(3.5f, 2.0f, 0.25f, 1000000.0f); });
     }},
    {"wide lower", 4,
     [](terrainutil::heightfield &hf, const std::function<bool()> *stop) {
         either(
             stop, [&](auto &meter) { hf.lower(3.0f, 2.0f, 0.25f, 1000000.0f, meter); },
             [&] { hf.lower(3.0f, 2.0f, 0.25f, 1000000.0f); });
     }},
    {"sweep with a wide brush", 4,
     [](terrainutil::heightfield &hf, const std::function<bool()> *stop) {
         terrainutil::rain_erosion_sweep(hf, 0.1f, 20000.0f, stop ? *stop : std::function<bool()>());
     }},
    {"smoothing of a large area", 1024,
     [](terrainutil::heightfield &hf, const std::function<bool()> *stop) {
         platform::region area;
         area.include({0.0f, 0.0f, 1023.0f, 1023.0f});
         either(
             stop, [&](auto &meter) { hf.smoothregion(area, meter); }, [&] { hf.smoothregion(area); });
     }},
};

class LongStep : public ::testing::TestWithParam<long_step>
{
};

// The stop is asked as the work goes, not only between steps: told to stop
// at its fifth look, the step ends there, unfinished, and asks no more.
TEST_P(LongStep, StopsPartWayAtTheLookThatSaysSo)
{
    const terrainutil::heightfield rough = reference::random_terrain(GetParam().side, GetParam().side, 2);
    terrainutil::heightfield whole = rough, stopped = rough;
    int whole_looks = 0, looks = 0;
    const std::function<bool()> count_whole = [&] { return ++whole_looks, false; };
    const std::function<bool()> stop_at_five = [&] { return ++looks >= 5; };
    GetParam().run(whole, &count_whole);
    GetParam().run(stopped, &stop_at_five);
    EXPECT_GT(whole_looks, 5) << "looks along the way";
    EXPECT_EQ(looks, 5);
    EXPECT_FALSE(same_heights(stopped, whole)) << "it ended before its work was done";
}

TEST_P(LongStep, AskingWithoutBeingToldToStopChangesNoBit)
{
    terrainutil::heightfield plain = reference::random_terrain(GetParam().side, GetParam().side, 4), asked = plain;
    const std::function<bool()> never = [] { return false; };
    GetParam().run(plain, nullptr);
    GetParam().run(asked, &never);
    EXPECT_TRUE(same_heights(asked, plain));
}

INSTANTIATE_TEST_SUITE_P(Steps, LongStep, ::testing::ValuesIn(long_steps), [](const auto &info) {
    std::string name = info.param.what;
    for (char &c : name)
        if (c == ' ')
            c = '_';
    return name;
});

TEST(WorkMeter, AsksOncePerIntervalOfWorkAndStaysStopped)
{
    int looks = 0;
    terrainutil::work_meter meter([&] { return ++looks == 3; }, 10);
    for (int i = 0; i < 9; ++i)
        EXPECT_FALSE(meter.count(1));
    EXPECT_EQ(looks, 0);
    EXPECT_FALSE(meter.count(1));
    EXPECT_EQ(looks, 1);
    EXPECT_FALSE(meter.count(25)) << "a large count is one look";
    EXPECT_TRUE(meter.count(10));
    EXPECT_EQ(looks, 3);
    EXPECT_TRUE(meter.count(100));
    EXPECT_EQ(looks, 3) << "no look once stopped";
    EXPECT_TRUE(meter.stopped());
}

} // namespace
