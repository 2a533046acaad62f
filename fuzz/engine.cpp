// The engine fed arbitrary lines with vellacor-cli's workspace: the working
// set, its edit history and every command the editor and vellacor-cli
// register (the tools, brush and mask, the terrain's file and edit commands,
// run, undo, redo, seed...).
//
// Input: the first byte picks the terrain's size, 1 to 64 samples on each
// side; every line after it goes to execute with a line feed, as the console
// sends it. Each input starts from a workspace built afresh, with the same
// seeds and an empty scratch directory, so that a crash reproduces from its
// input alone.
//
// A line "#cancel N" is the harness's own: from then on every run is
// cancelled at its N-th status message, or as it starts for 0, as a user
// pressing Cancel at any moment would.
//
// After the lines the terrain is shaded, as the view shades it after a run.
//
// What the harness refuses or shrinks before the commands see it, and where
// the files go, is in harness_rules.h.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "command_guards.h"
#include "harness_files.h"
#include "harness_rules.h"
#include "platform/status_sink.h"
#include "script/engine.h"
#include "terrain/tools/run_control.h"
#include "workspace/headless_workspace.h"

namespace
{

constexpr std::uint32_t shaded_side = 32;
// The smallest a workspace is built at; the input's size replaces it.
constexpr v_gui::terrain_size built_size{v_gui::terrain_size::smallest_side, v_gui::terrain_size::smallest_side};

class canceller : public platform::status_sink, public terraintool::run_observer
{
  public:
    // Disarmed, cancelling runs of `control` from now on.
    void watch(terraintool::run_control &control)
    {
        control_ = &control;
        at_ = -1;
    }
    void arm(long n) { at_ = n; }

    // The shader posts from several threads.
    void post(const platform::message &) override
    {
        if (at_ > 0 && ++posts_ == at_)
            control_->cancel_current();
    }
    void run_starting(const char *, terrainutil::heightfield &) override
    {
        posts_ = 0;
        if (at_ == 0)
            control_->cancel_current();
    }
    void run_finished(const char *, terrainutil::heightfield &, bool) override {}

  private:
    terraintool::run_control *control_ = nullptr;
    long at_ = -1;
    std::atomic<long> posts_{0};
};

// Takes the diagnostics, so that they are formatted as a listener sees them.
class diagnostic_sink : public terrainscript::diagnostic_listener
{
  public:
    void diagnose(const std::string &text, bool) override { last_size = text.size(); }
    std::size_t last_size = 0;
};

// What lives for the whole process.
struct harness {
    harness()
    {
        initStatusWindow(&stop);
        terrainscript::scriptengine()->set_diagnostics(&diagnostics);
    }
    ~harness() { terrainscript::scriptengine()->set_diagnostics(nullptr); }

    canceller stop;
    diagnostic_sink diagnostics;
    harness_files files;
};

// The count of a "#cancel N" line, or nothing for a line for the engine.
std::optional<long> cancel_directive(const std::string &line)
{
    static const std::string directive = "#cancel ";
    if (line.compare(0, directive.size(), directive) != 0)
        return std::nullopt;
    return std::max(0L, std::strtol(line.c_str() + directive.size(), nullptr, 10));
}

// Leaves the engine as it was before the input: nothing selected, normal mode.
void reset(terrainscript::engine &e)
{
    if (e.object)
        e.releaseobject();
    e.object_name.clear();
    e.properties_mode = false;
    e.capture_input = false;
    e.input_receiver = nullptr;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // Without a buffer the streams drop what the engine prints and traces;
    // VELLACOR_FUZZ_ECHO keeps its printing, to see what an input did.
    if (!std::getenv("VELLACOR_FUZZ_ECHO"))
        std::cout.rdbuf(nullptr);
    std::cerr.rdbuf(nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    static harness h;
    h.files.empty();
    v_gui::headless_workspace workspace(built_size, 1);
    v_gui::working_set &set = workspace.set;
    h.stop.watch(set.control);
    workspace.watch_runs(h.stop);
    // Withdrawn before the workspace's own commands go.
    command_guards guards;
    guard_workspace_commands(guards, h.files, set.brush);

    const std::uint32_t width = 1u << (data[0] % 7), height = 1u << (data[0] / 7 % 7);
    set.hf->assign(width, height, std::vector<float>(std::size_t(width) * height, 100.0f));

    terrainscript::engine &e = *terrainscript::scriptengine();
    const std::string text(reinterpret_cast<const char *>(data + 1), size - 1);
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start) + "\n";
        if (const std::optional<long> n = cancel_directive(line))
            h.stop.arm(*n);
        else
            e.execute(line);
        start = end + 1;
    }
    // The view shades the terrain after the lines that changed it; a corner
    // small enough to be shaded on this thread alone keeps the input quick.
    if (set.hf->dirty)
        set.shader.Shade(set.bitmap.get(), set.hf.get(),
                         {0.0f, 0.0f, static_cast<float>(std::min(set.hf->width(), shaded_side)),
                          static_cast<float>(std::min(set.hf->height(), shaded_side))});
    reset(e);
    return 0;
}
