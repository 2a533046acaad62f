/*
 * Computes the ring brush's spoke directions and integer cell offsets once, on first use. The
 * offsets are taken at one centre, then checked against the float arithmetic at every centre in
 * range, which leaves a count of usable leading rings per centre and axis. Both results live in
 * function-local statics, so the directions are ready when the table build asks for them.
 */
#include "terrain/ring_brush.h"

#include <cmath>
#include <memory>

#include "platform/conversions.h"

namespace terrainutil::ring_brush
{

namespace
{

struct direction_set {
    direction d[spokes];

    direction_set()
    {
        // The angle takes 0, 1.74, 3.48 and 5.22, then ends at 6.96, past a full turn, so s stops
        // at spokes and d is exactly filled.
        int s = 0;
        for (float a = 0.0f; static_cast<double>(a) < 6.283185307179586;
             a = static_cast<float>(static_cast<double>(a) + 1.74))
            d[s++] = {std::cos(static_cast<double>(a)), std::sin(static_cast<double>(a))};
    }
};

// Exactly the float path's conversion of one spoke coordinate.
std::int32_t spoke_cell(float centre, float r, double along)
{
    return platform::to_i32(static_cast<float>(static_cast<double>(centre) + static_cast<double>(r) * along));
}

// The first ring, from 0, whose offsets miss somewhere at this centre.
std::uint8_t exact_ring_count(std::int32_t c, const std::int32_t (&offset)[table_rings][spokes], bool along_x)
{
    const direction *dir = directions();
    for (int k = 0; k < table_rings; ++k)
        for (int s = 0; s < spokes; ++s) {
            double along = along_x ? dir[s].cos : dir[s].sin;
            if (spoke_cell(static_cast<float>(c), ring_radius(k), along) != c + offset[k][s])
                return static_cast<std::uint8_t>(k);
        }
    return table_rings;
}

std::unique_ptr<offset_table> build_offsets()
{
    auto t = std::make_unique<offset_table>();
    const direction *dir = directions();
    // Ring radii reach 32, so around 512 every coordinate is positive and truncation rounds down.
    // At centre 0 the second spoke of ring 0 gives x = -0.08, which truncates to 0 and not to the
    // offset -1, so exact_rings_x there is 0.
    constexpr std::int32_t origin = 512;
    for (int k = 0; k < table_rings; ++k)
        for (int s = 0; s < spokes; ++s) {
            t->dx[k][s] = spoke_cell(float(origin), ring_radius(k), dir[s].cos) - origin;
            t->dy[k][s] = spoke_cell(float(origin), ring_radius(k), dir[s].sin) - origin;
        }
    for (std::int32_t c = lowest_centre; c <= highest_centre; ++c) {
        t->exact_rings_x[c - lowest_centre] = exact_ring_count(c, t->dx, true);
        t->exact_rings_y[c - lowest_centre] = exact_ring_count(c, t->dy, false);
    }
    return t;
}

} // namespace

const direction *directions()
{
    static const direction_set set;
    return set.d;
}

const offset_table &offsets()
{
    static const std::unique_ptr<offset_table> table = build_offsets();
    return *table;
}

} // namespace terrainutil::ring_brush
