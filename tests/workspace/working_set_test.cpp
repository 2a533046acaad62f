/*
 * Checks what a working set puts into the global script state and what it takes out again: the
 * named objects, the engine's commands and the published terrain. Most tests use the fixture's
 * ready set and speak to it through script lines or the object manager. The last one builds its
 * own set, because it must fill the registry before construction and inspect it after destruction.
 * Heights of 100 are the untouched terrain against which changes are judged.
 */
#include <algorithm>
#include <iostream>
#include <sstream>
#include <string>

#include "script/object_manager.h"
#include "support/view_session.h"

namespace
{

using working_set_test = view_session;

TEST_F(working_set_test, RegistersTheSevenToolsInOrderUnderTheirNames)
{
    // A tool has two names: the first is its key in the object manager, the second is what its
    // Name() returns.
    struct row {
        const char *name;
        const char *descriptive;
    };
    const row registry[] = {
        {"cf-builder", "collagen/faulting builder tool"},
        {"cf-peak-builder", "collagen/faulting peak builder tool"},
        {"ridge-erode", "terrain ridge erosion tool"},
        {"ridge-deposit", "terrain ridge deposit tool"},
        {"rain-erode", "terrain rain erosion tool"},
        {"fractal-builder", "terrain fractalizer tool"},
        {"fractal-deposit", "terrain fractal ridge deposit tool"},
        {"hydraulic-erode", "terrain hydraulic erosion tool"},
        {"thermal-erode", "terrain thermal erosion tool"},
        {"droplet-erode", "terrain droplet erosion tool"},
    };
    // Has to stop the test on a mismatch, because the loop uses the tool index to read the table
    // as well.
    ASSERT_EQ(set.tools.size(), std::size(registry));
    for (std::size_t i = 0; i < set.tools.size(); ++i) {
        SCOPED_TRACE(registry[i].name);
        EXPECT_STREQ(set.tools[i]->Name(), registry[i].descriptive);
        // Compares addresses, so the name must lead to the very object the set owns, not to an
        // equal one.
        EXPECT_EQ(terrainscript::objectmgr()->findobject(registry[i].name), set.tools[i].get());
    }
}

TEST_F(working_set_test, TheViewsOwnObjectHasNoPropertiesAndDoesNothing)
{
    terrainscript::script_object *object = terrainscript::objectmgr()->findobject("bitmap-editor-view");
    ASSERT_NE(object, nullptr);
    float f = 0;
    EXPECT_EQ(object->set_float_property("start-x", 1.0f), terrainscript::no_such_property);
    EXPECT_EQ(object->get_float_property("start-x", &f), terrainscript::no_such_property);

    run("use \"bitmap-editor-view\"");
    run("apply");
    EXPECT_EQ(take_out(), "Selected \"bitmap-editor-view\"\n");
    // Every sample still at 100 shows that apply on this object changed no height.
    const float *h = set.hf->data();
    EXPECT_TRUE(std::all_of(h, h + 1024 * 1024, [](float v) { return v == 100.0f; }));
}

TEST_F(working_set_test, TheTerrainIsPublishedBeforeTheToolsAreMade)
{
    EXPECT_EQ(hfMgr(), set.hf.get());
    EXPECT_EQ(set.hf->width(), 1024u);
    EXPECT_EQ(set.hf->height(), 1024u);
    // A 1024 end point can only come from the map if the terrain was published before the
    // fractalizer was constructed.
    EXPECT_TRUE(set.hf->dirty);
    // The fractalizer takes its default end point from the map's size.
    EXPECT_EQ(float_property("fractal-builder", "end-x"), 1024.0f);
    EXPECT_EQ(float_property("fractal-builder", "end-y"), 1024.0f);

    // The bounds include both edges, so the width is one more than their difference: 1024 - 0 + 1
    // = 1025.
    EXPECT_EQ(set.bitmap->bounds(), (platform::rect{0, 0, 1024, 1024}));
    EXPECT_EQ(set.bitmap->width(), 1025);
    EXPECT_EQ(set.shader.colormap[128][2], 225) << "the colour table is filled";
}

TEST_F(working_set_test, ToolsRunOnThePublishedTerrainFromTheEngine)
{
    run("use \"cf-builder\"");
    run("set \"num-iterations\" = 3");
    EXPECT_EQ(run("apply"), 0);
    const float *h = set.hf->data();
    EXPECT_TRUE(std::any_of(h, h + 1024 * 1024, [](float v) { return v != 100.0f; }));
}

// Only its address matters: it marks a registry entry as belonging to someone other than the
// working set.
class stand_in : public terrainscript::script_object
{
  public:
    void properties_changed() override {}
};

class stand_in_command : public terrainscript::engine_functor_op
{
};

TEST(WorkingSet, OverwritesEarlierEntriesAndWithdrawsItsOwnWhenDestroyed)
{
    stand_in earlier;
    stand_in_command earlier_command;
    auto &registry = terrainscript::objectmgr()->objects;
    auto &e = *terrainscript::scriptengine();
    // Occupies names the set will want, so that construction has to replace entries and not just
    // add them.
    for (const char *name : {"bitmap-editor-view", "cf-builder", "droplet-erode"})
        registry[name] = &earlier;
    e.register_op("getmousepoint", &earlier_command);
    {
        v_gui::headless_view view;
        // Declared before the set, as the view is, so both outlive the set that refers to them.
        stand_in view_object;
        v_gui::working_set set(view, &view_object);
        EXPECT_EQ(registry["bitmap-editor-view"], &view_object);
        EXPECT_EQ(registry["cf-builder"], set.tools.front().get());
        EXPECT_EQ(registry["droplet-erode"], set.tools.back().get());
        EXPECT_EQ(e.ops["getmousepoint"], set.mousepoint_op.get());

        // Catches what the two commands print. The old buffers must go back before out and err are
        // destroyed, or the global streams would point at dead buffers.
        std::ostringstream out, err;
        std::streambuf *saved_out = std::cout.rdbuf(out.rdbuf());
        std::streambuf *saved_err = std::cerr.rdbuf(err.rdbuf());
        // Leaves the engine with a tool of this set selected and input captured, so the destructor
        // has both to undo.
        e.execute("use \"rain-erode\"");
        e.execute("getmousepoint \"slough\", \"slough-width\"");
        std::cout.rdbuf(saved_out);
        std::cerr.rdbuf(saved_err);
        EXPECT_TRUE(e.capture_input);
    }
    // The names are gone, not handed back to earlier, which held two of them before the set was
    // made.
    for (const char *name : {"bitmap-editor-view", "cf-builder", "ridge-erode", "fractal-deposit"})
        EXPECT_EQ(terrainscript::objectmgr()->findobject(name), nullptr) << name;
    EXPECT_EQ(e.ops.count("getmousepoint"), 0u);
    EXPECT_EQ(e.ops.count("refreshbmpview"), 0u);
    EXPECT_EQ(e.object, nullptr);
    EXPECT_FALSE(e.capture_input);
    EXPECT_EQ(hfMgr(), nullptr);
}

} // namespace
