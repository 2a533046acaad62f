#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "terrain/tools/tool_kinds.h"
#include "working_set_fixture.h"

namespace
{

// A tool of the working set and a block that sets every property of it to a
// value that keeps a run short.
struct tool_case {
    const char *name;
    std::vector<std::string> small;
};

// The tool's properties of one type, as its table declares them.
std::vector<std::string> properties_of(const char *tool, terraintool::property_type type)
{
    std::vector<std::string> names;
    for (const terraintool::property_info &p : terraintool::description_of(tool).properties)
        if (p.type == type)
            names.push_back(p.name);
    return names;
}

const tool_case tools[] = {
    {"cf-builder", {"\"num-iterations\" = 2", "\"ridge-width\" = 4.0", "\"ridge-height\" = 0.25"}},
    {"cf-peak-builder",
     {"\"num-iterations\" = 2", "\"ridge-width\" = 4.0", "\"ridge-height\" = 0.25", "\"peak-size\" = 10.0",
      "\"start-x\" = 20.0", "\"start-y\" = 20.0"}},
    {"ridge-erode",
     {"\"erosion-length\" = 2.0", "\"erosion-width\" = 3.0", "\"erosion-depth\" = 3.0", "\"start-x\" = 10.0",
      "\"start-y\" = 10.0", "\"end-x\" = 40.0", "\"end-y\" = 40.0", "\"erosion-percent\" = 0.5"}},
    {"ridge-deposit",
     {"\"deposit-length\" = 2.0", "\"deposit-width\" = 3.0", "\"deposit-depth\" = 3.0", "\"start-x\" = 10.0",
      "\"start-y\" = 10.0", "\"end-x\" = 40.0", "\"end-y\" = 40.0", "\"deposit-percent\" = 0.5"}},
    {"fractal-deposit",
     {"\"deposit-length\" = 2.0", "\"deposit-width\" = 3.0", "\"deposit-depth\" = 3.0", "\"maximum-change\" = 50.0",
      "\"rate-of-change\" = 0.9", "\"start-x\" = 10.0", "\"start-y\" = 10.0", "\"end-x\" = 40.0", "\"end-y\" = 40.0",
      "\"deposit-percent\" = 0.5"}},
    {"rain-erode",
     {"\"num-iterations\" = 1", "\"slough\" = 0.1", "\"slough-width\" = 1.5", "\"schedule\" = \"tiled\""}},
    {"fractal-builder",
     {"\"start-x\" = 0.0", "\"start-y\" = 0.0", "\"end-x\" = 16.0", "\"end-y\" = 16.0", "\"maximum-change\" = 50.0",
      "\"rate-of-change\" = 0.2"}},
    {"hydraulic-erode",
     {"\"num-iterations\" = 2", "\"rain\" = 0.01", "\"evaporation\" = 0.02", "\"capacity\" = 2.0", "\"erosion\" = 0.1",
      "\"deposition\" = 0.1"}},
    {"droplet-erode",
     {"\"num-droplets\" = 200", "\"seed\" = 1", "\"lifetime\" = 20", "\"radius\" = 2", "\"inertia\" = 0.1",
      "\"capacity\" = 4.0", "\"erosion\" = 0.3", "\"deposition\" = 0.3", "\"evaporation\" = 0.01"}},
    {"thermal-erode", {"\"num-iterations\" = 2", "\"talus-angle\" = 30.0", "\"rate\" = 0.5"}},
};

// As typed: not a number, infinities (also by overflow), the largest floats,
// the magnitudes where the float steps of the tools' loops stall or whose low
// 32 bits are 0, the smallest float, zeros and a negative.
const char *const float_values[] = {"nan.",        "-nan.",   "inf.",     "-inf.",        "1e39.",
                                    "-1e39.",      "3.4e38.", "-3.4e38.", "4294967296.0", "16777216.0",
                                    "-16777216.0", "1e-45.",  "0.0",      "-0.0",         "-1.0"};
// Large positive counts are left out: they are long runs, not bad ones.
const char *const int_values[] = {"0", "-1", "-2147483648", "-99999999999"};

class HostileValue : public working_set_test, public ::testing::WithParamInterface<tool_case>
{
  protected:
    void SetUp() override
    {
        ASSERT_EQ(run("use \"" + std::string(GetParam().name) + "\""),
                  "Selected \"" + std::string(GetParam().name) + "\"\n");
    }

    void set_small()
    {
        run("properties");
        for (const std::string &line : GetParam().small)
            run(line);
        run("end-properties");
    }

    // Applies the tool: it runs to its end, or it refuses with one line naming
    // itself and leaves the terrain and the status window alone.
    void apply_checked()
    {
        const terrainutil::heightfield before = *set.hf;
        sink.posts.clear();
        const std::string said = run("apply");
        if (said.empty())
            return;
        EXPECT_EQ(said.rfind(std::string(GetParam().name) + ": ", 0), 0u) << said;
        EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
        EXPECT_TRUE(same_heights(*set.hf, before));
        // A run taken back for leaving heights that are not finite had begun: its posts stand.
        if (said.find(" left heights that are not finite; the terrain is as it was\n") == std::string::npos) {
            EXPECT_TRUE(sink.posts.empty());
        }
    }
};

TEST_P(HostileValue, InAnyOnePropertyARunEndsOrIsRefused)
{
    const auto sweep = [&](const std::vector<std::string> &properties, std::span<const char *const> values) {
        for (const std::string &property : properties)
            for (const char *value : values) {
                SCOPED_TRACE(property + " = " + value);
                set_small();
                run("set \"" + property + "\" = " + value);
                apply_checked();
            }
    };
    sweep(properties_of(GetParam().name, terraintool::property_type::float_value), float_values);
    sweep(properties_of(GetParam().name, terraintool::property_type::int_value), int_values);
}

TEST_P(HostileValue, InEveryPropertyAtOnceARunEndsOrIsRefused)
{
    for (const char *value : float_values) {
        SCOPED_TRACE(std::string("every float property = ") + value);
        set_small();
        run("properties");
        for (const std::string &property : properties_of(GetParam().name, terraintool::property_type::float_value))
            run("\"" + property + "\" = " + value);
        run("end-properties");
        apply_checked();
    }
}

INSTANTIATE_TEST_SUITE_P(Tools, HostileValue, ::testing::ValuesIn(tools), [](const auto &info) {
    std::string name = info.param.name;
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
});

} // namespace
