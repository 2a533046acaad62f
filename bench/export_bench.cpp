/*
 * Times the editor's export action for seven file formats at two sizes. Each run fills a working
 * set with smooth waves, exports it over the same temporary file in every iteration, and deletes
 * what was written once timing is over. A macro registers the small and the large case for each
 * extension.
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "view/point_capture_target.h"
#include "workspace/terrain_actions.h"
#include "workspace/working_set.h"

namespace
{

namespace fs = std::filesystem;

// Exports of the editor's terrain, and of a 4096 one exported at 4097 x 4097
// (Unity's size), each written to the temporary folder as the editor writes it.
void export_terrain(benchmark::State &state, const char *extension, std::uint32_t side)
{
    // Declared before the set that is built on it, so it is also destroyed after it.
    v_gui::headless_view view;
    v_gui::working_set set(view);
    // A side of 1024 keeps a 1024 map and leaves options.size alone. A side of 4097 gives a 4096
    // map, and since the two differ, options.size is set to 4097.
    const std::uint32_t map = side == 1024 ? 1024 : side - 1;
    std::vector<float> heights(std::size_t(map) * map);
    for (std::uint32_t y = 0; y < map; ++y)
        for (std::uint32_t x = 0; x < map; ++x)
            heights[x + std::size_t(map) * y] = float(550.0 + 500.0 * std::sin(x * 0.011) * std::cos(y * 0.017));
    set.hf->assign(map, map, std::move(heights));
    terrainutil::export_options options;
    if (side != map)
        options.size = side;
    const v_gui::terrain_actions actions(set);
    const fs::path file = fs::temp_directory_path() / ("vellacor-bench-export." + std::string(extension));
    for (auto _ : state) {
        const v_gui::export_result result = actions.export_heightmap(file.string(), options);
        if (!result.done)
            state.SkipWithError(result.error.c_str());
    }
    // Items are exported samples, not map samples: 4097 x 4097 = 16785409 an iteration for the
    // large case. The cast keeps the product in 64 bits.
    state.SetItemsProcessed(state.iterations() * std::int64_t(side) * side);
    // Some formats may leave a material file or a texture beside the main one. Removing a file
    // that does not exist is no error for fs::remove, so one list serves every format.
    for (const fs::path &written : {file, fs::path(file).replace_extension(".mtl"),
                                    fs::path(file).replace_filename("vellacor-bench-export_texture.png")})
        fs::remove(written);
}

} // namespace

// The extension is pasted into the case name and also turned into a string: r16 gives the cases
// r16_1024 and r16_4097, both passed "r16". Fixed iteration counts stop the library from repeating
// slow exports until it has enough time. The last semicolon is left to the line that uses the
// macro.
#define EXPORT_BENCH(extension)                                                                                        \
    BENCHMARK_CAPTURE(export_terrain, extension##_1024, #extension, 1024)                                              \
        ->Unit(benchmark::kMillisecond)                                                                                \
        ->UseRealTime()                                                                                                \
        ->Iterations(3);                                                                                               \
    BENCHMARK_CAPTURE(export_terrain, extension##_4097, #extension, 4097)                                              \
        ->Unit(benchmark::kMillisecond)                                                                                \
        ->UseRealTime()                                                                                                \
        ->Iterations(1)

EXPORT_BENCH(r16);
EXPORT_BENCH(png);
EXPORT_BENCH(exr);
EXPORT_BENCH(tif);
EXPORT_BENCH(obj);
EXPORT_BENCH(stl);
EXPORT_BENCH(glb);
