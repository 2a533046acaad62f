/*
 * Feeds single script lines to the engine and checks what they leave in the properties of the
 * selected object. A table pairs each line with the values expected afterwards, and one
 * parameterised test selects "alpha", runs the line and reads the properties back through the
 * typed getters. Two further tests cover state that spans lines: a properties block, and
 * assignments made while nothing is selected. These count accepted writes through the objects'
 * change counters, since a final value alone can hide an extra write.
 */
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine_fixture.h"

namespace
{

// One line and the values all four properties must hold after it, so a write that lands on a
// property the line doesn't name fails as well.
struct assignment_row {
    const char *line; // executed after `use "alpha"`
    int count;        // expected integer property
    float width;      // expected float property (NaN compares by isnan)
    std::string label;
    bool flag;
    // GoogleTest finds this by argument-dependent lookup and shows the script line for a failing
    // row instead of the struct's raw bytes.
    friend void PrintTo(const assignment_row &row, std::ostream *os) { *os << row.line; }
};

constexpr float inf = std::numeric_limits<float>::infinity();

// A property that a line leaves alone keeps its starting value: 7, 4.0, "none" or false. A refused
// line such as `set "count" = 6.0` therefore expects exactly those four, while `set "count" = abc`
// is accepted and stores 0.
const std::vector<assignment_row> assignments = {
    // Integers: strtol from the start, base 10, saturating at 32 bits.
    {"set \"count\" = 2000", 2000, 4.0f, "none", false},
    {"set \"count\"=3", 3, 4.0f, "none", false},
    {"set \"count\"   =    -17\n", -17, 4.0f, "none", false},
    {"set \"count\" = +5", 5, 4.0f, "none", false},
    {"set \"count\" = 12abc", 12, 4.0f, "none", false},
    {"set \"count\" = abc", 0, 4.0f, "none", false},
    {"set \"count\" = 0x1F", 0, 4.0f, "none", false},
    {"set \"count\" = 5000000000", 2147483647, 4.0f, "none", false},
    {"set \"count\" = -5000000000", -2147483647 - 1, 4.0f, "none", false},
    {"set \"count\" = 1e5", 1, 4.0f, "none", false},
    {"set \"count\" whatever here = 9", 9, 4.0f, "none", false},
    {"set-properties \"count\" = 44", 44, 4.0f, "none", false},
    // A "." anywhere makes it a float, refused by the integer property.
    {"set \"count\" = 6.0", 7, 4.0f, "none", false},
    // Floats: strtod, narrowed to float.
    {"set \"width\" = 6.5", 7, 6.5f, "none", false},
    {"set \"width\" = 6", 7, 4.0f, "none", false},
    {"set \"width\" = 5 then.", 7, 5.0f, "none", false},
    {"set \"width\" = .25\n", 7, 0.25f, "none", false},
    {"set \"width\" = 0x1.8p1", 7, 3.0f, "none", false},
    {"set \"width\" = 1e39.", 7, inf, "none", false},
    {"set \"width\" = -1e39.", 7, -inf, "none", false},
    {"set \"width\" = 3.4028235e38", 7, std::numeric_limits<float>::max(), "none", false},
    {"set \"width\" = 3.4028235677973366e38", 7, inf, "none", false}, // halfway rounds to even: overflow
    {"set \"width\" = 1e-50.", 7, 0.0f, "none", false},
    {"set \"width\" = nan.", 7, std::numeric_limits<float>::quiet_NaN(), "none", false},
    {"set \"width\" = x.5", 7, 0.0f, "none", false},
    // Strings and booleans.
    {"set \"label\" = \"hello world\" trailing", 7, 4.0f, "hello world", false},
    {"set \"label\" = \"unterminated", 7, 4.0f, "unterminated", false},
    {"set \"flag\" = yes", 7, 4.0f, "none", true},
    {"set \"flag\" = yesterday", 7, 4.0f, "none", true},
    {"set \"flag\" = none", 7, 4.0f, "none", false},
    // "Yes" is neither: an integer 0, refused by the boolean.
    {"set \"flag\" = Yes", 7, 4.0f, "none", false},
    // Ignored lines.
    {"set count = 3", 7, 4.0f, "none", false},
    {"set \"count\" 3", 7, 4.0f, "none", false},
    {"set \"count = 3", 7, 4.0f, "none", false},
    {"set \"missing\" = 3", 7, 4.0f, "none", false},
};

class PropertyAssignment : public engine_test, public ::testing::WithParamInterface<assignment_row>
{
};

TEST_P(PropertyAssignment, WritesTheValueOfItsForm)
{
    const assignment_row &row = GetParam();
    run("use \"alpha\"");
    // Refused and ignored lines return 0 too, so only the values read back tell them from accepted
    // ones.
    EXPECT_EQ(run(row.line), 0);
    std::int32_t count = 0;
    float width = 0;
    std::string label;
    // Starts as true because most rows expect false, which a getter that wrote nothing would
    // otherwise seem to confirm.
    bool flag = true;
    alpha.get_int_property("count", &count);
    alpha.get_float_property("width", &width);
    alpha.get_string_property("label", &label);
    alpha.get_bool_property("flag", &flag);
    EXPECT_EQ(count, row.count);
    // NaN compares unequal even to itself, so EXPECT_EQ could not pass for that row.
    if (std::isnan(row.width))
        EXPECT_TRUE(std::isnan(width));
    else
        EXPECT_EQ(width, row.width);
    EXPECT_EQ(label, row.label);
    EXPECT_EQ(flag, row.flag);
    // The selection's message is the whole output: the assignment itself must print nothing, even
    // when it is refused.
    EXPECT_EQ(take_out(), "Selected \"alpha\"\n");
}

// With no name generator the cases are numbered by their place in the table, so inserting a row
// renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Forms, PropertyAssignment, ::testing::ValuesIn(assignments));

TEST_F(engine_test, BlockAssignsAndIgnoresKeywordLines)
{
    run("use \"alpha\"");
    run("properties");
    run("\"count\" = 12");
    run("set \"width\" = 9.5");
    run("\"width\" = 2.5");
    run("end-properties");
    run("set \"count\" = 13");
    std::int32_t count = 0;
    float width = 0;
    alpha.get_int_property("count", &count);
    alpha.get_float_property("width", &width);
    EXPECT_EQ(count, 13);
    EXPECT_EQ(width, 2.5f);
    // Counts 12, 2.5 and 13. The final width would be 2.5 even if the `set` line inside the block
    // had worked, so only a count of 4 would reveal it.
    EXPECT_EQ(alpha.changes, 3);
}

TEST_F(engine_test, AssignmentsWithoutSelectionAreIgnored)
{
    run("properties");
    run("\"count\" = 12");
    run("end-properties");
    run("use \"zz\"");
    run("set \"count\" = 13");
    // The sum covers both objects, so a write that reached either one by mistake would show.
    EXPECT_EQ(alpha.changes + beta.changes, 0);
}

} // namespace
