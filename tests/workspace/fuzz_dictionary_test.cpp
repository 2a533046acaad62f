#include <gtest/gtest.h>

#include <set>
#include <string>

#include "script/engine.h"
#include "support/fuzz_dictionary.h"
#include "workspace/headless_workspace.h"

namespace
{

// The engine fuzzer runs vellacor-cli's workspace: whatever a user can type
// there, its dictionary names.
TEST(FuzzDictionary, HoldsEveryCommandTheWorkspaceRegisters)
{
    const std::set<std::string> lines = fuzz_dictionary_lines();

    const v_gui::headless_workspace workspace({64, 64}, 1);
    std::string to_add;
    for (const auto &[keyword, op] : terrainscript::scriptengine()->ops)
        if (const std::string entry = '"' + keyword + '"'; !lines.contains(entry))
            to_add += entry + "\n";
    EXPECT_TRUE(to_add.empty()) << "fuzz/engine.dict lacks these lines:\n" << to_add;
}

} // namespace
