#include "terrain/rain_sweep.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

#include "terrain/not_enough_memory.h"
#include "terrain/ring_brush.h"

namespace terrainutil
{

namespace
{

using ring_brush::spokes;
using ring_brush::table_rings;

// The neighbours in the order the search visits them, the first being the first candidate.
constexpr std::int32_t visit_dx[8] = {-1, 1, 1, -1, 0, 0, 1, -1};
constexpr std::int32_t visit_dy[8] = {-1, -1, 1, 1, -1, 1, 0, 0};

// The brush of one sweep with whole-number centres: its cell offsets and the
// change each ring makes, worked out once per sweep.
struct sweep_brush {
    int rings = 0;
    int reach = 0; // largest offset along either axis
    float change[table_rings] = {};
    std::ptrdiff_t delta[table_rings * spokes] = {}; // offsets as steps through the row-major grid
};

sweep_brush make_sweep_brush(std::ptrdiff_t stride, float slough, float slough_width, int rings)
{
    const ring_brush::offset_table &t = ring_brush::offsets();
    sweep_brush b;
    b.rings = rings;
    for (int k = 0; k < rings; ++k) {
        b.change[k] = slough * (1.0f - ring_brush::ring_radius(k) / slough_width);
        for (int s = 0; s < spokes; ++s) {
            b.reach = std::max({b.reach, std::abs(t.dx[k][s]), std::abs(t.dy[k][s])});
            b.delta[k * spokes + s] = t.dx[k][s] + stride * t.dy[k][s];
        }
    }
    return b;
}

// Every centre from `first` to `last` along this axis takes the integer offsets exactly.
bool exact_span(std::int32_t first, std::int32_t last, int rings, bool along_x)
{
    const ring_brush::offset_table &t = ring_brush::offsets();
    for (std::int32_t c = first; c <= last; ++c)
        if (!(along_x ? t.exact_x(c, rings) : t.exact_y(c, rings)))
            return false;
    return true;
}

constexpr auto minus = [](float h, float change) { return h - change; };
constexpr auto plus = [](float h, float change) { return h + change; };

// The grid the sweep works on: the heights with every row padded by one
// cache line. Down a column of the grid itself each step is 4 KiB, so every
// sample of the column falls in the same cache set and every load looks as
// if it might depend on the store before it; the padding removes both.
struct padded_grid {
    float *d;
    std::ptrdiff_t stride;
    std::uint32_t wm, hm;

    float &operator()(std::int32_t x, std::int32_t y) const
    {
        return d[(std::uint32_t(x) & wm) + stride * std::ptrdiff_t(std::uint32_t(y) & hm)];
    }
};

constexpr std::size_t row_padding = 16;

volatile std::ptrdiff_t dependency_zero = 0;

// Reused from sweep to sweep so that a run of sweeps allocates once.
std::vector<float> &scratch()
{
    thread_local std::vector<float> cells;
    return cells;
}

// Near the edges every address wraps, and the brush checks each centre.
struct wrapped_visits {
    const padded_grid &g;
    float slough, slough_width;

    template <class Sign> void stroke(std::int32_t x, std::int32_t y, Sign sign) const
    {
        ring_brush::stroke(float(x), float(y), slough, slough_width, g, sign);
    }

    void visit(std::int32_t x, std::int32_t y) const
    {
        stroke(x, y, minus);
        int best = 0;
        float best_height = g(x + visit_dx[0], y + visit_dy[0]);
        for (int i = 1; i < 8; ++i) {
            const float h = g(x + visit_dx[i], y + visit_dy[i]);
            if (h < best_height) {
                best = i;
                best_height = h;
            }
        }
        stroke(x + visit_dx[best], y + visit_dy[best], plus);
    }
};

// Interior visits with any number of rings: the strokes in their order
// through memory.
struct runtime_rings_kernel {
    const sweep_brush &b;
    std::ptrdiff_t w;
    std::ptrdiff_t step[8];

    template <class Sign> void stroke(float *centre, Sign sign) const
    {
        for (int k = 0; k < b.rings; ++k)
            for (int s = 0; s < spokes; ++s) {
                float &cell = centre[b.delta[k * spokes + s]];
                cell = sign(cell, b.change[k]);
            }
    }

    void visit(float *centre) const
    {
        stroke(centre, minus);
        int best = 0;
        float best_height = centre[step[0]];
        for (int i = 1; i < 8; ++i) {
            const float h = centre[step[i]];
            const bool lower = h < best_height;
            best_height = lower ? h : best_height;
            best = lower ? i : best;
        }
        stroke(centre + step[best], plus);
    }

    void column(float *centre, std::int32_t visits) const
    {
        for (std::int32_t i = 0; i < visits; ++i, centre += w)
            visit(centre);
    }
};

// The offsets of the first rings at whole-number centres clear of zero,
// written out so that the strokes sharing a cell are known when compiling;
// used only where the computed table agrees.
constexpr int planned_rings = 8;
constexpr std::int32_t planned_dx[planned_rings][spokes] = {{0, -1, -1, 0}, {1, -1, -1, 0}, {1, -1, -2, 0},
                                                            {2, -1, -2, 0}, {2, -1, -3, 1}, {3, -1, -3, 1},
                                                            {3, -1, -4, 1}, {4, -1, -4, 1}};
constexpr std::int32_t planned_dy[planned_rings][spokes] = {{0, 0, -1, -1}, {0, 0, -1, -1}, {0, 1, -1, -2},
                                                            {0, 1, -1, -2}, {0, 2, -1, -3}, {0, 2, -1, -3},
                                                            {0, 3, -2, -4}, {0, 3, -2, -4}};

bool table_matches_plan(int rings)
{
    const ring_brush::offset_table &t = ring_brush::offsets();
    for (int k = 0; k < rings; ++k)
        for (int s = 0; s < spokes; ++s)
            if (t.dx[k][s] != planned_dx[k][s] || t.dy[k][s] != planned_dy[k][s])
                return false;
    return true;
}

// The distinct cells of a stroke of N rings, in order of first touch, each
// with the rings that change it in their order.
struct planned_cell {
    std::int32_t dx = 0, dy = 0;
    int uses = 0;
    int ring[planned_rings * spokes] = {};
};

template <int N> struct stroke_plan {
    std::array<planned_cell, N * spokes> cell{};
    int cells = 0;

    constexpr stroke_plan()
    {
        for (int k = 0; k < N; ++k)
            for (int s = 0; s < spokes; ++s) {
                int c = 0;
                while (c < cells && (cell[c].dx != planned_dx[k][s] || cell[c].dy != planned_dy[k][s]))
                    ++c;
                if (c == cells) {
                    cell[c].dx = planned_dx[k][s];
                    cell[c].dy = planned_dy[k][s];
                    ++cells;
                }
                cell[c].ring[cell[c].uses++] = k;
            }
    }

    // The planned cell at this offset, or -1.
    constexpr int find(std::int32_t dx, std::int32_t dy) const
    {
        for (int c = 0; c < cells; ++c)
            if (cell[c].dx == dx && cell[c].dy == dy)
                return c;
        return -1;
    }
};

// Picks b where `right` holds, else a, without a branch: the choice follows
// the heights and would be mispredicted half the time.
inline std::ptrdiff_t pick(bool right, std::ptrdiff_t a, std::ptrdiff_t b)
{
    return a ^ ((a ^ b) & -static_cast<std::ptrdiff_t>(right));
}

// Whether a pair of the eight holds a NaN. All four pairs are tested, with no
// early exit: the answer is nearly always no.
inline bool any_pair_unordered(const float (&h)[8])
{
    int unordered = 0;
    for (int i = 0; i < 8; i += 2)
        unordered |= static_cast<int>(std::isunordered(h[i], h[i + 1]));
    return unordered != 0;
}

// The step to the first lowest of eight heights in visiting order. Compared in
// pairs it comes out the same whenever no height is NaN; with a NaN the
// search goes in visiting order.
inline std::ptrdiff_t lowest_step(const float (&h)[8], const std::ptrdiff_t (&step)[8])
{
    if (any_pair_unordered(h)) {
        int best = 0;
        for (int i = 1; i < 8; ++i)
            if (h[i] < h[best])
                best = i;
        return step[best];
    }
    float m[4];
    std::ptrdiff_t s[4];
    for (int i = 0; i < 4; ++i) {
        const float a = h[2 * i], b = h[2 * i + 1];
        m[i] = b < a ? b : a;
        s[i] = pick(b < a, step[2 * i], step[2 * i + 1]);
    }
    for (int i = 0; i < 2; ++i) {
        const float a = m[2 * i], b = m[2 * i + 1];
        m[i] = b < a ? b : a;
        s[i] = pick(b < a, s[2 * i], s[2 * i + 1]);
    }
    return pick(m[1] < m[0], s[0], s[1]);
}

// Interior visits with N rings: each cell of a stroke is read once, takes its
// changes in ring order and is written once, and the lowered cells that the
// neighbour search needs come from registers.
template <int N> struct planned_rings_kernel {
    static constexpr stroke_plan<N> plan{};
    static constexpr std::size_t cells = std::size_t(plan.cells);
    float change[N];
    std::ptrdiff_t w;
    std::ptrdiff_t step[8];

    template <std::size_t C, class Sign>
    static float stroke_cell(float *centre, std::ptrdiff_t w, const float (&change)[N], Sign sign)
    {
        constexpr planned_cell c = plan.cell[C];
        float &cell = centre[c.dx + w * c.dy];
        float v = cell;
        [&]<std::size_t... U>(std::index_sequence<U...>)
        {
            ((v = sign(v, change[c.ring[U]])), ...);
        }
        (std::make_index_sequence<std::size_t(c.uses)>{});
        cell = v;
        return v;
    }

    template <class Sign, std::size_t... C>
    static void stroke(float *centre, std::ptrdiff_t w, const float (&change)[N], Sign sign, float (&values)[cells],
                       std::index_sequence<C...>)
    {
        ((values[C] = stroke_cell<C>(centre, w, change, sign)), ...);
    }

    template <std::size_t... I>
    static void neighbours(const float *centre, const std::ptrdiff_t (&step)[8], const float (&lowered)[cells],
                           float (&h)[8], std::index_sequence<I...>)
    {
        (
            [&] {
                constexpr int c = plan.find(visit_dx[I], visit_dy[I]);
                if constexpr (c >= 0)
                    h[I] = lowered[c];
                else
                    h[I] = centre[step[I]];
            }(),
            ...);
    }

    // Everything the visits share is copied to locals first, so that no store
    // through the grid can be taken to change it.
    //
    // The next visit's reads may hit cells this raise writes, and which ones
    // follow the heights: a processor that guesses which earlier store a
    // read depends on guesses wrong half the time and starts over. Adding
    // the raise's step times zero to the next centre makes those reads wait
    // for the raise's addresses instead, which costs less. The zero is read
    // from a volatile so that the compiler cannot drop the dependency.
    void column(float *centre, std::int32_t visits) const
    {
        const std::ptrdiff_t row = w, zero = dependency_zero;
        float ch[N];
        std::ptrdiff_t st[8];
        std::copy(change, change + N, ch);
        std::copy(step, step + 8, st);
        for (std::int32_t i = 0; i < visits; ++i) {
            float lowered[cells], raised[cells], h[8];
            stroke(centre, row, ch, minus, lowered, std::make_index_sequence<cells>{});
            neighbours(centre, st, lowered, h, std::make_index_sequence<8>{});
            const std::ptrdiff_t q = lowest_step(h, st);
            stroke(centre + q, row, ch, plus, raised, std::make_index_sequence<cells>{});
            centre += row + (q & zero);
        }
    }
};

// The visits of one column from row `first` to row `end - 1` on the padded
// grid: the interior with `kernel`, the rest wrapped.
template <class Kernel> struct column_visits {
    const padded_grid &g;
    const Kernel &kernel;
    wrapped_visits edge;
    std::int32_t w, margin, lo, hi;

    void operator()(std::int32_t x, std::int32_t first, std::int32_t end) const
    {
        if (x < margin || x > w - 1 - margin || lo > hi) {
            for (std::int32_t y = first; y < end; ++y)
                edge.visit(x, y);
            return;
        }
        for (std::int32_t y = first; y < std::min(end, lo); ++y)
            edge.visit(x, y);
        const std::int32_t top = std::max(first, lo), bottom = std::min(end - 1, hi);
        if (top <= bottom)
            kernel.column(g.d + x + g.stride * top, bottom - top + 1);
        for (std::int32_t y = std::max(first, hi + 1); y < end; ++y)
            edge.visit(x, y);
    }
};

// Hands `schedule` the column visits of `kernel`.
template <class Kernel, class Schedule>
void sweep(const padded_grid &g, std::int32_t w, std::int32_t h, const sweep_brush &b, const Kernel &kernel,
           float slough, float slough_width, const Schedule &schedule)
{
    // Interior visits: the centre and its lowest neighbour take the offsets
    // exactly and their strokes stay inside the grid without wrapping.
    const std::int32_t margin = b.reach + 1;
    const bool interior =
        exact_span(margin - 1, w - margin, b.rings, true) && exact_span(margin - 1, h - margin, b.rings, false);
    const std::int32_t lo = interior ? margin : h, hi = interior ? h - 1 - margin : -1;
    schedule(column_visits<Kernel>{g, kernel, {g, slough, slough_width}, w, margin, lo, hi});
}

template <int N, class Schedule>
void sweep_with_planned_kernel(const padded_grid &g, std::int32_t w, std::int32_t h, const sweep_brush &b, float slough,
                               float slough_width, const Schedule &schedule)
{
    planned_rings_kernel<N> kernel{{}, g.stride, {}};
    std::copy(b.change, b.change + N, kernel.change);
    for (int i = 0; i < 8; ++i)
        kernel.step[i] = visit_dx[i] + g.stride * visit_dy[i];
    sweep(g, w, h, b, kernel, slough, slough_width, schedule);
}

// The ring count is known only at run time, but each planned kernel is
// compiled for one count so that its strokes unroll: this picks the kernel
// whose N + 1 equals `b.rings` and runs it, or returns false when none does.
template <class Schedule, std::size_t... N>
bool sweep_with_matching_planned_kernel(const padded_grid &g, std::int32_t w, std::int32_t h, const sweep_brush &b,
                                        float slough, float slough_width, const Schedule &schedule,
                                        std::index_sequence<N...>)
{
    return ((b.rings == int(N) + 1
                 ? (sweep_with_planned_kernel<int(N) + 1>(g, w, h, b, slough, slough_width, schedule), true)
                 : false) ||
            ...);
}

// Every column visit wrapped and on the brush's float path: for radii
// beyond the offset table.
struct no_interior {
    void column(float *, std::int32_t) const {}
};

// The rows of the heights and of the padded grid that the sweep works on,
// copied across row by row.
struct grid_rows {
    heightfield &hf;
    float *cells;
    std::size_t stride;

    void copy_in(std::uint32_t first, std::uint32_t end) const
    {
        for (std::size_t y = first; y < end; ++y)
            std::copy_n(hf.data() + std::size_t(hf.width()) * y, hf.width(), cells + stride * y);
    }
    void copy_out(std::uint32_t first, std::uint32_t end) const
    {
        for (std::size_t y = first; y < end; ++y)
            std::copy_n(cells + stride * y, hf.width(), hf.data() + std::size_t(hf.width()) * y);
    }
};

// Hands `schedule` the column visits of the fastest kernel for this brush on
// the padded grid, and the rows, which it copies in before the visits that
// read them and back out after the visits that write them.
template <class Schedule>
void sweep_padded(heightfield &hf, float slough, float slough_width, int rings, const Schedule &schedule)
{
    const std::size_t w = hf.width(), h = hf.height(), stride = w + row_padding;
    std::vector<float> &cells = scratch();
    if (cells.size() < stride * h) {
        try {
            cells.resize(stride * h);
        } catch (const std::bad_alloc &) {
            throw not_enough_memory("a working copy of the map");
        }
    }
    const grid_rows rows{hf, cells.data(), stride};
    const auto with_rows = [&](const auto &visits) { schedule(visits, rows); };
    const padded_grid g{cells.data(), std::ptrdiff_t(stride), hf.width() - 1, hf.height() - 1};

    const std::int32_t wi = std::int32_t(w), hi = std::int32_t(h);
    if (rings < 0) {
        const no_interior kernel;
        with_rows(column_visits<no_interior>{g, kernel, {g, slough, slough_width}, wi, 0, hi, -1});
    } else {
        const sweep_brush b = make_sweep_brush(g.stride, slough, slough_width, rings);
        if (!(rings <= planned_rings && table_matches_plan(rings) &&
              sweep_with_matching_planned_kernel(g, wi, hi, b, slough, slough_width, with_rows,
                                                 std::make_index_sequence<planned_rings>{}))) {
            runtime_rings_kernel kernel{b, g.stride, {}};
            for (int i = 0; i < 8; ++i)
                kernel.step[i] = visit_dx[i] + g.stride * visit_dy[i];
            sweep(g, wi, hi, b, kernel, slough, slough_width, with_rows);
        }
    }
}

// A tile of the tiled sweep and the tiles, earlier in the loop over them,
// that it must wait for.
struct scheduled_tile {
    std::uint32_t tx, ty;
    int waits;
    std::size_t wait[8];
};

// The tiles of the tiled sweep in the order of one loop over them, phase
// after phase. Tiles that reach the same samples are neighbours, and no two
// of one phase are, so a tile that waits for its neighbours of earlier phases
// leaves the heights as the four phases one after the other would: no phase
// need wait for the whole of the one before it. Inside a phase the order does
// not change the result; the tiles whose neighbours come earliest go first.
// Every tile waited for comes earlier in the loop, and so has been taken by a
// thread already: the waits always end.
struct tile_order {
    std::vector<scheduled_tile> tiles;
    std::vector<std::ptrdiff_t> position; // of tile (tx, ty) at tx + across * ty
};

tile_order tile_schedule(std::uint32_t across, std::uint32_t down)
{
    std::vector<std::ptrdiff_t> position(std::size_t(across) * down, -1);
    std::vector<scheduled_tile> order;
    for (const std::pair<std::uint32_t, std::uint32_t> &p :
         {std::pair{0u, 0u}, std::pair{1u, 0u}, std::pair{0u, 1u}, std::pair{1u, 1u}}) {
        std::vector<std::pair<std::ptrdiff_t, scheduled_tile>> phase;
        for (std::uint32_t tx = p.first; tx < across; tx += 2)
            for (std::uint32_t ty = p.second; ty < down; ty += 2) {
                scheduled_tile tile{tx, ty, 0, {}};
                std::ptrdiff_t ready = -1;
                for (std::uint32_t dy : {down - 1, 0u, 1u})
                    for (std::uint32_t dx : {across - 1, 0u, 1u}) {
                        const std::ptrdiff_t earlier =
                            position[(tx + dx) % across + std::size_t(across) * ((ty + dy) % down)];
                        if (earlier >= 0) {
                            tile.wait[tile.waits++] = std::size_t(earlier);
                            ready = std::max(ready, earlier);
                        }
                    }
                phase.emplace_back(ready, tile);
            }
        std::stable_sort(phase.begin(), phase.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        for (const auto &entry : phase) {
            position[entry.second.tx + std::size_t(across) * entry.second.ty] = std::ptrdiff_t(order.size());
            order.push_back(entry.second);
        }
    }
    return {order, position};
}

// Marks a tile of the tiled sweep done when it goes out of scope, however
// the tile ended, and wakes whoever waits for it.
class tile_done
{
  public:
    explicit tile_done(std::atomic<int> &flag) : flag_(flag) {}
    tile_done(const tile_done &) = delete;
    tile_done &operator=(const tile_done &) = delete;
    ~tile_done()
    {
        flag_.store(1, std::memory_order_release);
        flag_.notify_all();
    }

  private:
    std::atomic<int> &flag_;
};

// A tile waited for has nearly always been done long ago, or soon will be.
void wait_for_tile(const std::atomic<int> &flag)
{
    for (int spin = 0; spin < 256; ++spin)
        if (flag.load(std::memory_order_acquire) != 0)
            return;
    flag.wait(0, std::memory_order_acquire);
}

// The side of the tiled schedule's tiles, or 0 where that schedule is the
// sequential one: 64, or the smallest power of two above 2R + 1 when larger,
// R = floor(slough-width) + 2 being the farthest a visit reaches; the map
// must hold an even number of tiles across and down. Same-phase tiles are a
// tile apart, so no two of them reach the same sample, across the wrap too.
std::uint32_t tile_side(std::uint32_t w, std::uint32_t h, float slough_width)
{
    if (!(slough_width < float(std::min(w, h))))
        return 0;
    const std::int64_t reach = std::max<std::int64_t>(0, std::int64_t(std::floor(slough_width)) + 2);
    std::uint32_t side = 64;
    while (side <= 2 * reach + 1)
        side *= 2;
    const auto even_tiles = [side](std::uint32_t length) { return length % side == 0 && (length / side) % 2 == 0; };
    return even_tiles(w) && even_tiles(h) ? side : 0;
}

// Radii beyond the offset table: every stroke on the float path. One stroke
// may be millions of cells, so the brush itself asks too as it goes.
void plain_sweep(heightfield &hf, float slough, float slough_width, const std::function<bool()> &stop)
{
    const float w = static_cast<float>(hf.width());
    const float h = static_cast<float>(hf.height());
    work_meter meter(stop);
    for (float x = 0.0f; x < w && !(stop && stop()); x += 1.0f)
        for (float y = 0.0f; y < h; y += 1.0f) {
            hf.lower(x, y, slough, slough_width, meter);
            if (meter.stopped())
                return;
            platform::point q = hf.getlowestpoint(x, y);
            hf.raise(q.x, q.y, slough, slough_width, meter);
            if (meter.stopped())
                return;
        }
}

} // namespace

void rain_erosion_sweep(heightfield &hf, float slough, float slough_width, const std::function<bool()> &stop)
{
    const int rings = ring_brush::ring_count(slough_width);
    if (rings < 0) {
        plain_sweep(hf, slough, slough_width, stop);
        return;
    }
    hf.dirty = true;
    if (rings == 0)
        return; // the brush writes nothing, so the neighbour search has no effect
    sweep_padded(hf, slough, slough_width, rings, [&](const auto &visits, const grid_rows &rows) {
        rows.copy_in(0, hf.height());
        for (std::int32_t x = 0; x < std::int32_t(hf.width()) && !(stop && stop()); ++x)
            visits(x, 0, std::int32_t(hf.height()));
        rows.copy_out(0, hf.height());
    });
}

void rain_erosion_sweep_tiled(heightfield &hf, float slough, float slough_width, platform::worker_pool &workers,
                              const std::function<bool()> &stop)
{
    const std::uint32_t side = tile_side(hf.width(), hf.height(), slough_width);
    const int rings = ring_brush::ring_count(slough_width);
    if (side == 0 || rings == 0) {
        rain_erosion_sweep(hf, slough, slough_width, stop);
        return;
    }
    hf.dirty = true;
    // One loop: the rows of each row of tiles copied in, the tiles, the rows
    // copied out. A tile waits for the rows it reaches to be in, a row of
    // tiles' rows wait for every tile that reaches them before they go out:
    // no part of the sweep waits for the whole of the one before.
    const std::uint32_t across = hf.width() / side, down = hf.height() / side;
    const tile_order order = tile_schedule(across, down);
    const std::size_t first_tile = down, first_out = down + order.tiles.size();
    std::vector<std::atomic<int>> done(first_out + down);
    const auto wait_for_rows_around = [&](std::uint32_t ty, const std::function<void(std::uint32_t)> &wait) {
        for (std::uint32_t dy : {down - 1, 0u, 1u})
            wait((ty + dy) % down);
    };
    sweep_padded(hf, slough, slough_width, rings, [&](const auto &visits, const grid_rows &rows) {
        std::atomic<bool> stopped{false};
        workers.for_each(done.size(), [&](std::size_t item) {
            const tile_done finished(done[item]);
            if (item < first_tile) {
                rows.copy_in(std::uint32_t(item) * side, std::uint32_t(item + 1) * side);
                return;
            }
            if (item >= first_out) {
                const auto ty = std::uint32_t(item - first_out);
                // Its own rows are in even when a stop skipped every tile.
                wait_for_tile(done[ty]);
                wait_for_rows_around(ty, [&](std::uint32_t row) {
                    for (std::uint32_t tx = 0; tx < across; ++tx)
                        wait_for_tile(done[first_tile + std::size_t(order.position[tx + std::size_t(across) * row])]);
                });
                rows.copy_out(ty * side, (ty + 1) * side);
                return;
            }
            if (stopped.load(std::memory_order_relaxed) || (stop && stop())) {
                stopped.store(true, std::memory_order_relaxed);
                return;
            }
            const scheduled_tile &tile = order.tiles[item - first_tile];
            wait_for_rows_around(tile.ty, [&](std::uint32_t row) { wait_for_tile(done[row]); });
            for (int i = 0; i < tile.waits; ++i)
                wait_for_tile(done[first_tile + tile.wait[i]]);
            if (stopped.load(std::memory_order_relaxed))
                return;
            const auto x0 = std::int32_t(tile.tx * side), y0 = std::int32_t(tile.ty * side);
            for (std::int32_t x = x0; x < x0 + std::int32_t(side); ++x) {
                if (x > x0 && stop && stop()) {
                    stopped.store(true, std::memory_order_relaxed);
                    return;
                }
                visits(x, y0, y0 + std::int32_t(side));
            }
        });
    });
}

void release_rain_sweep_scratch()
{
    scratch() = std::vector<float>();
}

} // namespace terrainutil
