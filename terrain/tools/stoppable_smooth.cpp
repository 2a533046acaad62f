#include "terrain/tools/stoppable_smooth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace terraintool
{

namespace
{

// About a millisecond of smoothing between two looks at the control.
constexpr double visits_per_strip = 1 << 20;

} // namespace

void smooth_unless_stopped(terrainutil::heightfield &hf, float x1, float y1, float x2, float y2,
                           const run_control *control)
{
    const double rows = static_cast<double>(y2) - static_cast<double>(y1) + 1.0;
    if (!control || !(rows >= 1.0)) {
        hf.smooth(x1, y1, x2, y2);
        return;
    }
    const auto columns = static_cast<std::int64_t>(std::clamp(std::floor(visits_per_strip / rows), 1.0, 1048576.0));
    // The same steps as smooth's own column loop: x += 1.0f while x <= x2,
    // ending where the step no longer moves x.
    for (float x = x1; x <= x2;) {
        if (control->cancel_requested())
            return;
        float last = x;
        for (std::int64_t k = 1; k < columns; ++k) {
            const float next = last + 1.0f;
            if (next == last || !(next <= x2))
                break;
            last = next;
        }
        hf.smooth(x, y1, last, y2);
        if (last + 1.0f == last)
            break;
        x = last + 1.0f;
    }
}

} // namespace terraintool
