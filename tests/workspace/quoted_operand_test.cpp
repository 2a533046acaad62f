/*
 * Checks how operand_words splits an operand line: at runs of spaces, with quoted spaces and #
 * kept, and an unquoted # ending the line.
 */
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "workspace/quoted_operand.h"

namespace
{

using words = std::vector<std::string>;

TEST(OperandWords, QuotedValuesLoseTheirQuotationMarksInEitherForm)
{
    const struct {
        std::string args;
        // Holds nullopt for a quotation mark that is never closed, which differs from an empty
        // line's empty list. A mark after # opens nothing.
        std::optional<words> expected;
    } cases[] = {
        {" tiles 2x2  z-scale 0.5", words{"tiles", "2x2", "z-scale", "0.5"}},
        {"normal-map \"a b.png\" directx", words{"normal-map", "a b.png", "directx"}},
        // The file a user names this way is sp.png, not "sp.png" with its quotes.
        {"splat-map=\"sp.png\"", words{"splat-map=sp.png"}},
        {"splat-map=\"a # b.png\" directx # done", words{"splat-map=a # b.png", "directx"}},
        {"z-scale=2 # splat-map=\"x", words{"z-scale=2"}},
        {"splat-map=\"sp.png", std::nullopt},
        {"normal-map \"n.png", std::nullopt},
        {"", words{}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(v_gui::operand_words(c.args), c.expected) << c.args;
}

} // namespace
