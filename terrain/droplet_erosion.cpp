/*
 * Wears a heightfield down with simulated water droplets, each carrying ground from where it
 * speeds up to where it slows. Every batch is sorted by starting tile; each droplet then rolls to
 * its end, changing the shared heights as it goes, so order matters to the result. Tiles far
 * enough apart run in parallel, in four phases one after another. Where the map does not divide
 * into such tiles, a single tile covers it and the droplets run one by one.
 */
#include "terrain/droplet_erosion.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <vector>

#include "terrain/wrapped_grid.h"

namespace terrainutil
{

namespace
{

constexpr float gravity = 4.0f;
constexpr float minimum_drop = 0.01f;

// A counter-based generator: the draw-th number of droplet `index` under
// `seed`, from a mix of the three alone, in [0, 1).
float draw(std::uint32_t seed, std::uint64_t index, std::uint32_t number)
{
    // Seed and number fill separate halves of the word, so no two pairs collide. Numbers 0 and 1
    // give a droplet's start, 2 its heading; a further random value needs a number of its own.
    std::uint64_t z = (std::uint64_t(seed) << 32 | number) ^ (index * 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // The 24 bits left fit a float exactly, so the largest result is 1 - 1/16777216 and never
    // rounds up to 1.
    return float(z >> 40) * (1.0f / 16777216.0f);
}

// The cells of the erosion patch around a droplet's cell and their shares,
// which add up to 1.
struct patch {
    std::vector<std::array<std::int32_t, 2>> offsets;
    std::vector<float> shares;

    explicit patch(std::int32_t radius)
    {
        float total = 0.0f;
        for (std::int32_t dy = 1 - radius; dy <= radius; ++dy)
            for (std::int32_t dx = 1 - radius; dx <= radius; ++dx) {
                const float d = std::sqrt(float(dx * dx + dy * dy));
                if (d < float(radius)) {
                    offsets.push_back({dx, dy});
                    // The share falls off linearly with distance. For radius 2 the centre weighs
                    // 2, its four side neighbours 1 each and the corners about 0.59 each; of the
                    // total of about 8.34 the centre gets 0.24. Radius 1 leaves the centre alone.
                    shares.push_back(float(radius) - d);
                    total += shares.back();
                }
            }
        for (float &s : shares)
            s /= total;
    }
};

struct droplet_run {
    float *h;
    wrapped_grid grid;
    const droplet_settings &s;
    const patch &erosion_patch;

    float &at(std::int64_t x, std::int64_t y) const { return h[grid.at(x, y)]; }

    // Height and slope at a position, from the four samples around it.
    void surface(float x, float y, std::int64_t cx, std::int64_t cy, float &height, float &gx, float &gy) const
    {
        // At (3.25, 7.5) in cell (3, 7), u is 0.25 and v is 0.5, so a and c weigh 0.375 each, b
        // and d 0.125 each.
        const float u = x - float(cx), v = y - float(cy);
        const float a = at(cx, cy), b = at(cx + 1, cy), c = at(cx, cy + 1), d = at(cx + 1, cy + 1);
        gx = (b - a) * (1.0f - v) + (d - c) * v;
        gy = (c - a) * (1.0f - u) + (d - b) * u;
        height = a * (1.0f - u) * (1.0f - v) + b * u * (1.0f - v) + c * (1.0f - u) * v + d * u * v;
    }

    // Spreads the amount with the same four weights that surface() reads by; they add up to 1, so
    // the load is laid down whole, apart from rounding.
    void deposit(float x, float y, std::int64_t cx, std::int64_t cy, float amount) const
    {
        const float u = x - float(cx), v = y - float(cy);
        at(cx, cy) += amount * (1.0f - u) * (1.0f - v);
        at(cx + 1, cy) += amount * u * (1.0f - v);
        at(cx, cy + 1) += amount * (1.0f - u) * v;
        at(cx + 1, cy + 1) += amount * u * v;
    }

    // Takes up to `amount` from the patch around the cell; what it took.
    float erode(std::int64_t cx, std::int64_t cy, float amount) const
    {
        float taken = 0.0f;
        for (std::size_t i = 0; i < erosion_patch.offsets.size(); ++i) {
            float &cell = at(cx + erosion_patch.offsets[i][0], cy + erosion_patch.offsets[i][1]);
            const float part = amount * erosion_patch.shares[i];
            cell -= part;
            taken += part;
        }
        // The sum of the parts, not `amount`, goes into the load, so it follows what was
        // subtracted despite rounding.
        return taken;
    }

    // Positions are not brought back into the map and may be negative, so they need floor: -0.25
    // belongs to cell -1, where a plain cast would give 0. Converting a value that is not finite
    // to an integer is undefined, hence the test first.
    static bool cell_of(float x, float y, std::int64_t &cx, std::int64_t &cy)
    {
        if (!(std::isfinite(x) && std::isfinite(y)))
            return false;
        cx = std::int64_t(std::floor(x));
        cy = std::int64_t(std::floor(y));
        return true;
    }

    // Each step picks the heading, looks one sample ahead, and exchanges ground at the old
    // position before moving on. The old position must be used: the drop was measured from there.
    void roll(float x, float y, std::uint64_t index) const
    {
        const float angle = draw(s.seed, index, 2) * 6.2831855f;
        float dx = std::cos(angle), dy = std::sin(angle);
        float speed = 1.0f, water = 1.0f, load = 0.0f;
        // Starts are inside the map, so always finite.
        std::int64_t cx = std::int64_t(x), cy = std::int64_t(y);
        for (std::int32_t step = 0; step < s.lifetime; ++step) {
            float height, gx, gy;
            surface(x, y, cx, cy, height, gx, gy);
            // The slope points uphill, so it is subtracted. With inertia 0.1, heading (1, 0) and
            // slope (0.5, 0), dx becomes 0.1 - 0.45 = -0.35, and the droplet turns round.
            dx = dx * s.inertia - gx * (1.0f - s.inertia);
            dy = dy * s.inertia - gy * (1.0f - s.inertia);
            const float length = std::sqrt(dx * dx + dy * dy);
            // Written negated so that NaN ends the roll too, as does flat ground with no heading
            // left.
            if (!(length > 0.0f && std::isfinite(length)))
                break;
            dx /= length;
            dy /= length;
            const float nx = x + dx, ny = y + dy;
            std::int64_t ncx, ncy;
            if (!cell_of(nx, ny, ncx, ncy))
                break;
            float next_height, ngx, ngy;
            surface(nx, ny, ncx, ncy, next_height, ngx, ngy);
            const float drop = height - next_height;
            // The floor on the drop lets a moving droplet carry a little over level ground. At
            // speed 1, water 1 and capacity 4, a drop of 0.5 carries 2 and a drop of 0.001 carries
            // 0.04.
            const float can_carry = std::max(drop, minimum_drop) * speed * water * s.capacity;
            if (drop < 0.0f || load > can_carry) {
                // Uphill it fills the hollow behind it, at most with what it carries.
                const float amount = drop < 0.0f ? std::min(-drop, load) : (load - can_carry) * s.deposition;
                deposit(x, y, cx, cy, amount);
                load -= amount;
            } else {
                // Capped at the drop, so it digs no more than the height it descends: with room
                // for 1.5 more, erosion 0.3 asks for 0.45, but a drop of 0.4 allows 0.4.
                load += erode(cx, cy, std::min((can_carry - load) * s.erosion, drop));
            }
            // From speed 1, a climb of 0.3 gives 1 - 1.2, below zero; without the max the root
            // would be NaN.
            speed = std::sqrt(std::max(0.0f, speed * speed + drop * gravity));
            water *= 1.0f - s.evaporation;
            x = nx;
            y = ny;
            cx = ncx;
            cy = ncy;
        }
        // Reached after the last step and after every break, with x, y and the cell still
        // matching.
        deposit(x, y, cx, cy, load);
    }
};

// The tile side for droplets of this reach, or 0 where the map holds no
// even number of tiles across and down.
std::uint32_t tile_side(const wrapped_grid &grid, std::int32_t reach)
{
    std::uint32_t side = 64;
    // Tiles of one phase have a whole tile between them, which must hold the reach from both
    // sides. Lifetime 30 and radius 3 give reach 35, so the side must exceed 71 and becomes 128.
    // An odd number of tiles would make the first and last, neighbours round the map's edge, share
    // a phase.
    while (side <= std::uint32_t(2 * reach + 1))
        side *= 2;
    const auto even = [side](std::uint32_t length) { return length % side == 0 && (length / side) % 2 == 0; };
    return even(grid.width) && even(grid.height) ? side : 0;
}

} // namespace

void roll_droplets(heightfield &hf, const droplet_settings &settings, std::uint64_t first, std::uint64_t count,
                   platform::worker_pool &workers, const std::function<bool(std::uint64_t done)> &batch_done)
{
    const wrapped_grid grid{hf.width(), hf.height()};
    const patch erosion_patch(settings.radius);
    const droplet_run run{hf.data(), grid, settings, erosion_patch};
    // A droplet moves one sample a step and touches the samples around it.
    const std::uint32_t side = tile_side(grid, settings.lifetime + settings.radius + 2);
    const std::uint32_t across = side ? grid.width / side : 1, down = side ? grid.height / side : 1;
    const auto start_of = [&](std::uint64_t index) {
        return std::array<float, 2>{draw(settings.seed, index, 0) * float(grid.width),
                                    draw(settings.seed, index, 1) * float(grid.height)};
    };
    std::vector<std::vector<std::uint64_t>> tiles(std::size_t(across) * down);
    hf.dirty = true;
    for (std::uint64_t done = 0; done < count;) {
        // A count of 20000 runs as 16384 and then 3616. Batches are counted from `first`, so
        // splitting a run at other points can change the order of droplets and thus the heights.
        const std::uint64_t batch = std::min(droplet_batch, count - done);
        for (auto &tile : tiles)
            tile.clear();
        for (std::uint64_t i = first + done; i < first + done + batch; ++i) {
            const auto [x, y] = start_of(i);
            const auto tx = std::min(across - 1, std::uint32_t(x) / (side ? side : grid.width));
            const auto ty = std::min(down - 1, std::uint32_t(y) / (side ? side : grid.height));
            tiles[std::size_t(tx) * down + ty].push_back(i);
        }
        const auto roll_tile = [&](std::size_t t) {
            for (std::uint64_t i : tiles[t]) {
                const auto [x, y] = start_of(i);
                run.roll(x, y, i);
            }
        };
        if (!side) {
            roll_tile(0);
        } else {
            // The phases must not overlap, as neighbouring tiles reach into each other's samples,
            // and their order is part of the result.
            for (const std::pair<unsigned, unsigned> &phase :
                 {std::pair{0u, 0u}, std::pair{1u, 0u}, std::pair{0u, 1u}, std::pair{1u, 1u}}) {
                const unsigned px = phase.first, py = phase.second;
                workers.for_each(std::size_t(across / 2) * (down / 2), [&](std::size_t i) {
                    // Undoes the flattening of i: with 4 tiles down, i = 5 gives tx = px + 4 and
                    // ty = py + 2.
                    const std::uint32_t tx = px + 2 * std::uint32_t(i / (down / 2));
                    const std::uint32_t ty = py + 2 * std::uint32_t(i % (down / 2));
                    roll_tile(std::size_t(tx) * down + ty);
                });
            }
        }
        done += batch;
        if (!batch_done(done))
            return;
    }
}

} // namespace terrainutil
