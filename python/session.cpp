/*
 * Runs a Python caller's requests on a headless terrain workspace. A public call opens with
 * begin_call, which takes the engine's lock and marks the heights changed, and it keeps the lock
 * until it returns. execute feeds script lines to the engine while guards collect output and
 * diagnostics; export_heightmap turns keywords into options and checks them before it writes
 * anything.
 */
#include "session.h"

#include <algorithm>
#include <iostream>
#include <sstream>
#include <string_view>

#include "script/diagnostics.h"
#include "script/engine.h"
#include "script/object_manager.h"
#include "terrain/io/terrain_maps.h"
#include "view/png_writer.h"
#include "workspace/redirected_stream.h"

namespace vellacor_python
{

namespace
{

// The keyword of Terrain.export that sets the export option `name` ("export-size").
std::string keyword_of(std::string_view name)
{
    std::string keyword(name);
    std::ranges::replace(keyword, '-', '_');
    return keyword;
}

// Fills `options` from the keywords; else the refusal of the first wrong one, naming it.
std::string apply_keywords(const std::vector<session::keyword_value> &keywords, terrainutil::export_options &options)
{
    std::string error;
    for (const auto &[keyword, value] : keywords) {
        std::string name = keyword;
        std::ranges::replace(name, '_', '-');
        // A keyword spelled with "-" is refused here; "export-size" would otherwise be looked up
        // just like "export_size".
        const terrainutil::export_option *option =
            keyword.find('-') == std::string::npos ? terrainutil::find_export_option(name) : nullptr;
        if (!option)
            return "unknown keyword \"" + keyword + "\"";
        // Catches both mismatches: an option that needs a value got none, or a plain switch got
        // one.
        if (option->takes_value != value.has_value())
            return keyword + (option->takes_value ? " needs a value" : " is True or False");
        if (!option->apply(keyword, value.value_or(""), options, error))
            return error;
    }
    return {};
}

// Keeps what the lines of one call got wrong; attached to the engine while it lives.
class collected_diagnostics : public terrainscript::diagnostic_listener
{
  public:
    explicit collected_diagnostics(call_result &result) : result_(result)
    {
        terrainscript::scriptengine()->set_diagnostics(this);
    }
    // A copy's destructor would detach the listener while the first one still collects.
    collected_diagnostics(const collected_diagnostics &) = delete;
    collected_diagnostics &operator=(const collected_diagnostics &) = delete;
    ~collected_diagnostics() override { terrainscript::scriptengine()->set_diagnostics(nullptr); }

    void diagnose(const std::string &text, bool failure) override
    {
        (failure ? result_.failures : result_.warnings).push_back(text);
    }

  private:
    call_result &result_;
};

// As vellacor-cli skips them.
bool blank(std::string_view line)
{
    return line.find_first_not_of(" \t\r") == std::string_view::npos;
}

} // namespace

// watch_ is built from workspace_, so workspace_ has to stay declared before it.
session::session(v_gui::terrain_size size, std::optional<std::uint32_t> seed)
    : workspace_(size, seed), watch_(workspace_.set.control)
{
    workspace_.watch_runs(watch_);
}

// The lock travels out in the returned guard, so a caller must keep that in a variable; dropped,
// it unlocks at once. The Python binding already holds this lock on the same thread, so it has to
// be one that its owner can take again.
std::unique_lock<platform::locker> session::begin_call()
{
    std::unique_lock guard(terrainscript::scriptengine()->lock);
    workspace_.set.hf->dirty = true;
    return guard;
}

call_result session::execute(const std::vector<std::string> &lines, bool catch_sigint)
{
    const auto guard = begin_call();
    call_result result;
    std::ostringstream printed;
    v_gui::null_buffer traces;
    {
        // These guards end with the block in reverse order: SIGINT catching, the listener, then
        // the streams. result is declared outside because the listener writes into it.
        const v_gui::redirected_stream output(std::cout, printed.rdbuf()), errors(std::cerr, &traces);
        const collected_diagnostics diagnostics(result);
        watch_.reset();
        std::optional<v_gui::sigint_watch::catching> catching;
        if (catch_sigint)
            catching.emplace(watch_);
        terrainscript::engine &engine = *terrainscript::scriptengine();
        for (const std::string &line : lines) {
            if (blank(line))
                continue;
            const bool refused = engine.execute(line + "\n") != terrainscript::line_handled;
            result.interrupted = watch_.interrupted();
            // A line the engine handled can still have failed, as a mistake may be told only to
            // the listener, which fills failures. If the second of three lines fails, the third
            // does not run; a warning alone stops nothing.
            result.failed = refused || !result.failures.empty();
            if (result.failed || result.interrupted)
                break;
        }
        result.cancelled_run = watch_.cancelled_run();
    }
    result.output = printed.str();
    return result;
}

std::string session::property_type(const std::string &object, const std::string &property)
{
    const auto guard = begin_call();
    terrainscript::script_object *found = terrainscript::objectmgr()->findobject(object);
    if (!found)
        return {};
    const std::vector<terrainscript::property_type> types = found->types_of(property);
    return types.empty() ? std::string() : terrainscript::type_name(types.front());
}

session::heights_view session::heights()
{
    const auto guard = begin_call();
    terrainutil::heightfield &hf = *workspace_.set.hf;
    // The shared pointer outlives the lock: Python's array goes on using the heights after this
    // returns.
    return {hf.storage(), hf.width(), hf.height()};
}

platform::image_buffer session::shade()
{
    const auto guard = begin_call();
    platform::image_buffer image = workspace_.actions.shaded_image();
    // The binding steps 3 bytes a pixel and width * 3 a row, so the rows must follow each other
    // without a gap: 1025 pixels take 3075 bytes.
    v_gui::pack_rgb(image, image.width(), image.height());
    return image;
}

session::export_outcome session::export_heightmap(const std::string &path, const std::vector<keyword_value> &keywords)
{
    const auto guard = begin_call();
    export_outcome outcome;
    terrainutil::export_options options;
    if (outcome.error = apply_keywords(keywords, options); !outcome.error.empty())
        return outcome;
    if (outcome.error = terrainutil::check_export_options(options, path, keyword_of); !outcome.error.empty())
        return outcome;
    v_gui::export_result exported = workspace_.actions.export_heightmap(path, options);
    outcome.range = exported.range;
    if (!exported.done) {
        outcome.error = exported.error;
        return outcome;
    }
    // The maps come after the heightmap, one by one. When one fails the rest are skipped, nothing
    // here removes the files already written, and the range stays filled in.
    for (const terrainutil::asked_map &map : terrainutil::asked_maps(options))
        if (v_gui::action_result written = workspace_.actions.export_map(map.kind, map.path, options); !written.done) {
            outcome.error = written.error;
            return outcome;
        }
    return outcome;
}

} // namespace vellacor_python
