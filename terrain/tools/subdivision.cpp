/*
 * Roughens a rectangle by recursive midpoint displacement. A call writes its edge midpoints and
 * raises its centre before it descends, because the quarters have those points as corners and
 * average from them.
 */
#include "terrain/tools/subdivision.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "platform/conversions.h"

namespace terraintool
{

namespace
{

// Written straight into the samples: these writes do not mark the field dirty.
void set_to_mean(terrainutil::heightfield &hf, float x, float y, float ax, float ay, float bx, float by)
{
    hf.sample(x, y) = (hf.heightat(ax, ay) + hf.heightat(bx, by)) * 0.5f;
}

} // namespace

void fractilize(terrainutil::heightfield &hf, float x1, float y1, float x2, float y2, float change,
                float rate_of_change, const run_control *control)
{
    if (stop_requested(control))
        return;
    const float mx = x1 + (x2 - x1) * 0.5f;
    const float my = y1 + (y2 - y1) * 0.5f;
    set_to_mean(hf, x1, my, x1, y1, x1, y2);
    set_to_mean(hf, x2, my, x2, y1, x2, y2);
    set_to_mean(hf, mx, y1, x1, y1, x2, y1);
    set_to_mean(hf, mx, y2, x1, y2, x2, y2);

    // Drawn even when the change is zero, so the number of draws in a call does not depend on it.
    const long bump = random();
    // A zero n must not reach the modulo, which would divide by zero. A change of 10 gives a bump
    // of 0 to 9.
    const std::int32_t n = platform::to_i32(change);
    // Unsigned, so a negative change gives bumps of up to 2^31 - 1.
    const unsigned long amount = n == 0 ? 0 : static_cast<unsigned long>(bump) % static_cast<std::uint32_t>(n);
    hf.raise(mx, my, static_cast<float>(amount), 1.0f);

    // Both distances are measured from the origin. The square (0, 0)-(2, 2) gives 2.83 and is
    // split; (0, 0)-(1, 1) gives 1.41 and is not.
    const float d1 = std::sqrt(x1 * x1 + y1 * y1);
    const float d2 = std::sqrt(x2 * x2 + y2 * y2);
    if (!(d2 - d1 > 2.0f))
        return;
    const float quarter_change = change * rate_of_change;
    // Each quarter is entered when its draw is 26 to 99, so 74 times in 100.
    const float quarters[4][4] = {{x1, y1, mx, my}, {x1, my, mx, y2}, {mx, y1, x2, my}, {mx, my, x2, y2}};
    for (const auto &q : quarters)
        if (random() % 100 > 25)
            fractilize(hf, q[0], q[1], q[2], q[3], quarter_change, rate_of_change, control);
}

} // namespace terraintool
