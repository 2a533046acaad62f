/*
 * Checks that the fuzzing dictionary has a line for the script names of the brush and mask, for
 * each property they describe, and for the sculpting commands, so a property added without its
 * dictionary line fails here.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "support/fuzz_dictionary.h"
#include "terrain/sculpt/brush.h"
#include "terrain/sculpt/mask.h"

namespace
{

TEST(FuzzDictionary, HoldsTheBrushTheMaskTheirPropertiesAndCommands)
{
    const std::set<std::string> lines = fuzz_dictionary_lines();
    // Names carry escaped quotes inside the line's own quotes, the keywords below only the outer
    // pair: radius becomes "\"radius\"", stroke just "stroke".
    const auto entry = [](const std::string &name) { return "\"\\\"" + name + "\\\"\""; };
    for (const terraintool::tool_description *object :
         {&terrainutil::brush::properties().description(), &terrainutil::mask::properties().description()}) {
        EXPECT_TRUE(lines.contains(entry(object->script_name))) << object->script_name;
        for (const terraintool::property_info &p : object->properties)
            EXPECT_TRUE(lines.contains(entry(p.name))) << p.name;
    }
    for (const char *keyword : {"stroke", "mask-paint", "mask-erase", "mask-clear", "mask-save", "mask-load"})
        EXPECT_TRUE(lines.contains(std::string(1, '"').append(keyword).append(1, '"'))) << keyword;
}

} // namespace
