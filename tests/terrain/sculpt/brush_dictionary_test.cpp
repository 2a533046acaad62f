/*
 * Keeps the fuzzing dictionary in step with the brush: its script name and property names must
 * stand in fuzz/engine.dict as whole lines, so a renamed property fails here.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "terrain/sculpt/brush.h"

namespace
{

TEST(FuzzDictionary, HoldsTheBrushAndItsPropertyNames)
{
    std::ifstream in(std::filesystem::path(VELLACOR_SOURCE_DIR) / "fuzz" / "engine.dict");
    ASSERT_TRUE(in) << "fuzz/engine.dict";
    std::set<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.insert(line);
    // The name keeps its own quotes, escaped inside the entry's: size gives "\"size\"".
    const auto entry = [](const std::string &name) { return "\"\\\"" + name + "\\\"\""; };
    const terraintool::tool_description &brush = terrainutil::brush::properties().description();
    EXPECT_TRUE(lines.contains(entry(brush.script_name)));
    EXPECT_TRUE(lines.contains("\"stroke\""));
    for (const terraintool::property_info &p : brush.properties)
        EXPECT_TRUE(lines.contains(entry(p.name))) << p.name;
}

} // namespace
