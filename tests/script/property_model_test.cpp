/*
 * Checks the property tables of a script object, and the manager that reaches them by object name,
 * through return codes, values and the count of change notices. Setting an existing property gives
 * a notice even for an equal value; creating one gives none, and neither does a set that fails.
 */
#include <gtest/gtest.h>

#include "engine_fixture.h"

namespace
{

using terrainscript::no_such_object;
using terrainscript::no_such_property;
using terrainscript::property_done;

TEST(ScriptObject, SetNotifiesOnEverySuccessAndNeverOnFailure)
{
    recording_object o;
    EXPECT_EQ(o.set_int_property("count", 7), property_done); // same value still notifies
    EXPECT_EQ(o.changes, 1);
    EXPECT_EQ(o.set_int_property("never-created", 1), no_such_property);
    EXPECT_EQ(o.set_float_property("count", 1.0f), no_such_property); // tables are separate
    EXPECT_EQ(o.set_string_property("width", "x"), no_such_property);
    EXPECT_EQ(o.set_bool_property("label", true), no_such_property);
    EXPECT_EQ(o.changes, 1);
    // Starts at 0, so reading 7 shows both that the get wrote and that the failed sets left the
    // value alone.
    std::int32_t count = 0;
    o.get_int_property("count", &count);
    EXPECT_EQ(count, 7);
}

// Creating "count" again replaces 7 with 99 and gives no notice. A later float of the same name
// leaves that 99 alone, because each type has its own table.
TEST(ScriptObject, CreateOverwritesSilentlyAndGetLeavesOutputOnFailure)
{
    recording_object o;
    o.create_int_property("count", 99);
    EXPECT_EQ(o.changes, 0);
    std::int32_t count = 0;
    EXPECT_EQ(o.get_int_property("count", &count), property_done);
    EXPECT_EQ(count, 99);
    // No property holds -3.0, so finding it unchanged shows that the failed get wrote nothing.
    float width = -3.0f;
    EXPECT_EQ(o.get_float_property("count", &width), no_such_property);
    EXPECT_EQ(width, -3.0f);
    // One name may live in several tables.
    o.create_float_property("count", 1.5f);
    EXPECT_EQ(o.get_float_property("count", &width), property_done);
    EXPECT_EQ(width, 1.5f);
    EXPECT_EQ(o.get_int_property("count", &count), property_done);
    EXPECT_EQ(count, 99);
}

TEST(ObjectManager, UnregisteredObjectIsRefusedWithoutTouchingAnything)
{
    auto &m = *terrainscript::objectmgr();
    recording_object o;
    m.objects["manager-test"] = &o;
    float width = -1.0f;
    EXPECT_EQ(m.set_float_property("no-such-object", "width", 2.0f), no_such_object);
    EXPECT_EQ(m.get_float_property("no-such-object", "width", &width), no_such_object);
    EXPECT_EQ(width, -1.0f);
    EXPECT_EQ(m.findobject(""), nullptr);
    EXPECT_EQ(m.set_float_property("manager-test", "width", 2.0f), property_done);
    EXPECT_EQ(m.set_float_property("manager-test", "missing", 2.0f), no_such_property);
    EXPECT_EQ(m.get_float_property("manager-test", "width", &width), property_done);
    EXPECT_EQ(width, 2.0f);
    // Three sets went through the manager, and only the one with both a known object and a known
    // property gave a notice.
    EXPECT_EQ(o.changes, 1);

    // A second registration under the name replaces the first; neither is destroyed.
    recording_object second;
    m.objects["manager-test"] = &second;
    EXPECT_EQ(m.findobject("manager-test"), &second);
    // The table holds plain pointers to these local objects, so the name must go before they do.
    m.objects.erase("manager-test");
}

} // namespace
