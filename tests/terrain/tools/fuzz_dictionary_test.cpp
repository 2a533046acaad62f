/*
 * Requires the fuzzer's dictionary to hold an entry for each tool and property name in the tool
 * tables, and prints the lines to add when some are absent.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "support/fuzz_dictionary.h"
#include "terrain/tools/tool_kinds.h"

namespace
{

// A quoted name as the engine fuzzer's dictionary spells it: "\"name\"".
std::string entry(const std::string &name)
{
    // For abc this gives "\"abc\"": the outer quotes delimit the entry, the escaped ones belong to
    // it.
    return "\"\\\"" + name + "\\\"\"";
}

TEST(FuzzDictionary, HoldsEveryToolAndPropertyNameOfTheTables)
{
    const std::set<std::string> lines = fuzz_dictionary_lines();

    std::set<std::string> missing;
    for (const terraintool::tool_kind &kind : terraintool::tool_kinds()) {
        const terraintool::tool_description &tool = kind.description();
        missing.insert(entry(tool.script_name));
        for (const terraintool::property_info &p : tool.properties)
            missing.insert(entry(p.name));
    }
    // Only absent names count; further dictionary lines are accepted.
    std::erase_if(missing, [&](const std::string &wanted) { return lines.contains(wanted); });
    std::string to_add;
    for (const std::string &line : missing)
        to_add += line + "\n";
    EXPECT_TRUE(missing.empty()) << "fuzz/engine.dict lacks these lines:\n" << to_add;
}

} // namespace
