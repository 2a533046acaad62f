/*
 * Builds the terrain, view commands, tools and sculpting objects, and enters plain pointers to
 * them in the shared script engine, object registry and height field pointer. The constructor
 * allocates the terrain before it registers anything and publishes it before it makes the tools.
 * The destructor takes out just the entries that still point into this set, so another set that
 * has since overwritten the same names keeps its own.
 */
#include "workspace/working_set.h"

#include <mutex>

#include "script/engine.h"
#include "script/object_manager.h"
#include "terrain/tools/property_ranges.h"
#include "terrain/tools/tool_kinds.h"

namespace v_gui
{

namespace
{

constexpr const char *getmousepoint_keyword = "getmousepoint";
constexpr const char *refreshbmpview_keyword = "refreshbmpview";
constexpr const char *list_keyword = "list";

// Matching the key alone is not enough: the entry may since have been overwritten with another
// set's op, which has to stay.
template <class Map, class Value> void erase_if_refers_to(Map &map, const std::string &key, const Value *value)
{
    auto it = map.find(key);
    if (it != map.end() && it->second == value)
        map.erase(it);
}

} // namespace

working_set::working_set(point_capture_target &view, terrainscript::script_object *view_object, terrain_size size)
    : view_object_(view_object ? view_object : &own_view_object_)
{
    // First: a terrain there is no room for leaves nothing registered.
    hf = std::make_unique<terrainutil::heightfield>(flat_terrain(size));
    bitmap = std::make_unique<platform::image_buffer>(platform::rect{0, 0, 1024, 1024});

    terrainscript::engine &e = *terrainscript::scriptengine();
    auto &registry = terrainscript::objectmgr()->objects;

    shader.create_colormaps();
    registry[view_object_name] = view_object_;

    mousepoint_op = std::make_unique<getmousepoint_op>(&view);
    e.register_op(getmousepoint_keyword, mousepoint_op.get());
    refresh_op = std::make_unique<refreshbmpview_op>(&view);
    e.register_op(refreshbmpview_keyword, refresh_op.get());
    // The brush and mask answer from their own property descriptions; other object names go to the
    // lookup by name.
    list_op = std::make_unique<terrainscript::list_op>([](const std::string &object, const std::string &property) {
        if (object == terrainutil::brush::script_name)
            return terraintool::property_range(terrainutil::brush::properties().description(), property);
        if (object == terrainutil::mask::script_name)
            return terraintool::property_range(terrainutil::mask::properties().description(), property);
        return terraintool::property_range(object, property);
    });
    e.register_op(list_keyword, list_op.get());

    // The fractalizer's constructor reads the map's size through hfMgr.
    _height_field_ = hf.get();

    control.set_iteration_listener(&live);
    for (const terraintool::tool_kind &kind : terraintool::tool_kinds()) {
        const char *name = kind.description().script_name;
        tools.push_back(kind.make());
        tools.back()->attach(&control, name);
        // The registry gets a plain pointer while `tools` keeps ownership, so the entry has to go
        // before the tool does.
        registry[name] = tools.back().get();
    }

    registry[terrainutil::brush::script_name] = &brush;
    registry[terrainutil::mask::script_name] = &mask;
    control.set_confinement(&mask);
    sculpting = std::make_unique<sculpt_commands>(control, brush, mask);
    for (const auto &[keyword, op] : sculpting->keywords())
        e.register_op(keyword, op);
}

// Members are destroyed after this body, so the tools and ops compared here still exist.
working_set::~working_set()
{
    terrainscript::engine &e = *terrainscript::scriptengine();
    // Held to the end of the body, so code that takes the same lock never meets a half-withdrawn
    // set.
    std::lock_guard guard(e.lock);
    auto &registry = terrainscript::objectmgr()->objects;

    // Compares addresses, not names, since a name may by now belong to another set's object.
    auto ours = [&](const terrainscript::script_object *object) {
        if (object == view_object_ || object == &brush || object == &mask)
            return true;
        for (const auto &tool : tools)
            if (object == tool.get())
                return true;
        return false;
    };
    for (auto it = registry.begin(); it != registry.end();)
        it = ours(it->second) ? registry.erase(it) : std::next(it);
    // The engine keeps its current object apart from the registry, so erasing the entries does not
    // clear it.
    if (ours(e.object)) {
        e.object = nullptr;
        e.object_name.clear();
    }

    erase_if_refers_to(e.ops, getmousepoint_keyword,
                       static_cast<terrainscript::engine_functor_op *>(mousepoint_op.get()));
    erase_if_refers_to(e.ops, refreshbmpview_keyword,
                       static_cast<terrainscript::engine_functor_op *>(refresh_op.get()));
    erase_if_refers_to(e.ops, list_keyword, static_cast<terrainscript::engine_functor_op *>(list_op.get()));
    // Relies on keywords() giving the same pairs as at registration; a pair left out would stay in
    // the engine after its op is gone.
    for (const auto &[keyword, op] : sculpting->keywords())
        erase_if_refers_to(e.ops, keyword, op);
    // Capture is ended only if this set's op is the receiver; another receiver keeps its input.
    if (e.input_receiver == mousepoint_op.get()) {
        e.capture_input = false;
        e.input_receiver = nullptr;
    }
    if (_height_field_ == hf.get())
        _height_field_ = nullptr;
}

} // namespace v_gui
