#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/image_buffer.h"
#include "platform/locker.h"
#include "terrain/io/export_options.h"
#include "workspace/headless_workspace.h"
#include "workspace/sigint_watch.h"

namespace vellacor_python
{

// What a call on the terrain came to.
struct call_result {
    // What the engine printed, as vellacor-cli's standard output holds it.
    std::string output;
    // The diagnostics that told of a failure, and the others.
    std::vector<std::string> failures, warnings;
    // The first line that failed stopped the call; so did an interrupt.
    bool failed = false;
    bool interrupted = false;
    // The run the interrupt cancelled, if any.
    std::string cancelled_run;
};

// The terrain of a Python Terrain: vellacor-cli's workspace, driven a call at
// a time from any thread without the GIL. Every call takes the engine's
// execution lock and marks the heights changed, since the array over them may
// have been written meanwhile.
class session
{
  public:
    session(v_gui::terrain_size size, std::optional<std::uint32_t> seed);
    session(const session &) = delete;
    session &operator=(const session &) = delete;

    // Runs the lines in order, as vellacor-cli runs a script's, up to the
    // first that fails. `catch_sigint`: SIGINT cancels the run in progress
    // and ends the call, the terrain left as the run found it.
    call_result execute(const std::vector<std::string> &lines, bool catch_sigint);

    // The type ("integer", "float", "string", "boolean") of `property` of
    // the object `object`; empty when there is no such property or object.
    std::string property_type(const std::string &object, const std::string &property);

    // The heights, kept alive for a view, and the sides.
    struct heights_view {
        std::shared_ptr<float> heights;
        std::uint32_t width, height;
    };
    heights_view heights();

    // The shaded terrain as RGB rows, packed at the start of the image's bytes.
    platform::image_buffer shade();

    // Exports as vellacor-cli's --export with the options that the keywords of
    // Terrain.export name ({"export_size", "1025"}, {"flip_y", none}), then the
    // maps they name; a refusal names the keyword. The range is that of the
    // export's samples.
    struct export_outcome {
        std::string error;
        terrainutil::export_range range{};
    };
    using keyword_value = std::pair<std::string, std::optional<std::string>>;
    export_outcome export_heightmap(const std::string &path, const std::vector<keyword_value> &keywords);

  private:
    // The engine's execution lock, for the whole call.
    std::unique_lock<platform::locker> begin_call();

    v_gui::headless_workspace workspace_;
    v_gui::sigint_watch watch_;
};

} // namespace vellacor_python
