#pragma once

#include <functional>

#include "platform/worker_pool.h"
#include "terrain/heightfield.h"

namespace terrainutil
{

// One sweep of rain erosion: column by column, each from the top, every sample
// is lowered by the brush and the material raised at its lowest neighbour,
// found on the terrain just lowered. `stop`, when given, is asked before each
// column and, for a brush too wide for the offset table, after every
// work_meter::default_interval brush cells: once it answers true the sweep
// ends there, part done.
// Throws not_enough_memory, with the heights untouched, when there is no room
// for the sweep's working copy of the map.
void rain_erosion_sweep(heightfield &hf, float slough, float slough_width, const std::function<bool()> &stop = {});

// The same visits in tiles: the map is cut into square tiles wide enough that
// tiles two apart never reach the same sample, and the result is that of the
// four phases of tiles (even or odd column of tiles, even or odd row) one
// after the other, each tile column by column, each column from the top. The
// tiles run on `workers`, each once its neighbours of earlier phases are done,
// so the heights are the same bytes for any number of workers. Where the map
// cannot hold an even number of tiles across and down this is the sequential
// sweep. `stop` is asked before each column of a tile, possibly on several
// threads at once; once it answers true no further column starts.
void rain_erosion_sweep_tiled(heightfield &hf, float slough, float slough_width, platform::worker_pool &workers,
                              const std::function<bool()> &stop = {});

// A sweep keeps its working copy of the map, one per thread, for the next
// sweep to reuse. This frees the calling thread's once a run of sweeps is
// over, so that it does not sit beside the edit history's copies.
void release_rain_sweep_scratch();

} // namespace terrainutil
