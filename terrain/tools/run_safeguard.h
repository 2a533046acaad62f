#pragma once

#include <cstdint>
#include <vector>

#include "terrain/heightfield.h"
#include "terrain/tools/run_control.h"

namespace terraintool
{

// Keeps a run from leaving the terrain broken. Made right before the run: it
// notes whether every height is finite and keeps the heights, unless the
// observer already keeps them or there is no memory for them (the run then
// goes ahead unguarded rather than not at all).
class run_safeguard
{
  public:
    run_safeguard(const terrainutil::heightfield &hf, run_observer *observer);

    // After the run: whether it left heights that are not finite where every
    // one was before.
    bool left_non_finite(const terrainutil::heightfield &hf) const;

    // Whether the terrain is as it was before the run, putting it back if it
    // can: false when it changed and neither copy was kept.
    bool restore(terrainutil::heightfield &hf);

    // The heights as they were before the run, or null when neither copy was kept.
    const float *before() const;

  private:
    run_observer *observer_;
    bool finite_before_;
    bool kept_ = false;
    std::uint32_t width_, height_;
    std::vector<float> heights_;
    std::uint64_t digest_ = 0; // of the heights, where they were not kept
};

} // namespace terraintool
