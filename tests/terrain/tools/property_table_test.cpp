/*
 * Builds small property tables over a toy object with three listed fields and checks that
 * inconsistent ones throw std::logic_error while they are built. The properties stay fixed, so a
 * case differs from the others only in its palette rows and read order.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <stdexcept>

#include "script/script_object.h"
#include "terrain/tools/property_table.h"

namespace
{

struct toy : terrainscript::script_object {
    static constexpr const char *script_name = "toy";
    void properties_changed() override {}
    float a;
    float b;
    // Left out of the properties that build passes, so a palette row naming it points at nothing
    // the table knows.
    float unlisted;
    std::int32_t n;
};

using table = terraintool::property_table<toy>;
using terraintool::point_row;
using terraintool::slider_row;

// A mistyped table would drop a palette row or leave a field unread without a
// word; it is refused as soon as it is built.
TEST(PropertyTable, RefusesRowsAndReadOrdersThatDoNotMatchItsProperties)
{
    const auto build = [](std::vector<terraintool::palette_entry<toy>> palette,
                          std::vector<table::field_type> read_order) {
        return table{{{"a", &toy::a, 1.0f}, {"b", &toy::b, 2.0f}, {"n", &toy::n, 3}}, palette, read_order};
    };
    const std::pair<const char *, std::function<void()>> cases[] = {
        {"a slider of a field without a property", [&] { build({slider_row(&toy::unlisted, 1, 2, 0.1f)}, {}); }},
        {"a point of a field without a property", [&] { build({point_row(&toy::a, &toy::unlisted)}, {}); }},
        {"a read order that leaves a field out",
         [&] {
             build({}, {&toy::a, &toy::n});
         }},
        {"a read order that reads a field twice",
         [&] {
             // Three entries for three properties: a count alone would accept this, though a comes
             // twice and b never.
             build({}, {&toy::a, &toy::a, &toy::n});
         }},
    };
    for (const auto &[what, make] : cases)
        EXPECT_THROW(make(), std::logic_error) << what;
    // The read order is free as long as each property comes once: here n, b, a against the listed
    // a, b, n.
    EXPECT_NO_THROW(build({point_row(&toy::a, &toy::b), slider_row(&toy::n, 1, 9)}, {&toy::n, &toy::b, &toy::a}));
}

} // namespace
