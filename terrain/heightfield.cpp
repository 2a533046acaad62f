#include "terrain/heightfield.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <utility>

#include "platform/conversions.h"
#include "terrain/ring_brush.h"
#include "terrain/thread_scratch.h"

terrainutil::heightfield *_height_field_ = nullptr;

terrainutil::heightfield *hfMgr()
{
    return _height_field_;
}

namespace terrainutil
{

namespace
{

std::uint32_t wrapped(float v, std::uint32_t mask)
{
    return static_cast<std::uint32_t>(platform::to_i32(v)) & mask;
}

// The 3x3 mean at the sample of `centre` in row `row`, summed column by column
// from the left, top to bottom; `up` is the sample above it.
inline float mean9(const float *left, const float *centre, const float *right, std::size_t above, std::size_t row,
                   std::size_t below, float up)
{
    float s = 0.0f;
    s += left[above];
    s += left[row];
    s += left[below];
    s += up;
    s += centre[row];
    s += centre[below];
    s += right[above];
    s += right[row];
    s += right[below];
    return static_cast<float>(static_cast<double>(s) / 9.0);
}

// Column-by-column 3x3 means, in place. Each column's three source columns and
// each row's three source rows are converted once; a row's centre is the row
// below of the visit before, because y + 1 is also the next y. A loop ends
// where adding 1 no longer moves it, so no coordinate can hang it.
// `stop` is asked before every visit; once it answers true the walk ends.
template <class Visit, class Stop = ring_brush::never_stop>
void smooth_walk(heightfield &hf, float x1, float y1, float x2, float y2, Visit visit, Stop stop = {})
{
    float *d = hf.data();
    const std::size_t w = hf.width();
    const std::uint32_t wm = hf.width() - 1, hm = hf.height() - 1;
    for (float x = x1; x <= x2;) {
        float *left = d + wrapped(x - 1.0f, wm), *centre = d + wrapped(x, wm), *right = d + wrapped(x + 1.0f, wm);
        std::size_t below = w * wrapped(y1, hm);
        for (float y = y1; y <= y2;) {
            const std::size_t above = w * wrapped(y - 1.0f, hm), row = below;
            below = w * wrapped(y + 1.0f, hm);
            if (stop(1))
                return;
            if (visit(x, y))
                centre[row] = mean9(left, centre, right, above, row, below, centre[above]);
            if (y + 1.0f == y)
                break;
            y += 1.0f;
        }
        if (x + 1.0f == x)
            break;
        x += 1.0f;
    }
}

// The whole numbers that a float loop from `first` by 1 while <= `last`
// visits, when every one of them is a float; none when the loop does not run.
bool whole_steps(float first, float last, std::int32_t &from, std::int32_t &to)
{
    constexpr float limit = 4194304.0f;
    if (!(first >= -limit && first <= limit) || first != std::trunc(first))
        return false;
    from = static_cast<std::int32_t>(first);
    if (!(last >= first)) {
        to = from - 1;
        return true;
    }
    if (!(last <= limit))
        return false;
    to = static_cast<std::int32_t>(std::floor(last));
    return true;
}

// One column of whole-number visits, rows y1 to y2, on a grid of `pitch`
// floats a row whose rows are found as (y - base) & mask. The sample above
// each visit is the one the visit before wrote, so it is taken from a register.
void smooth_column(const float *left, float *centre, const float *right, std::size_t pitch, std::int64_t base,
                   std::uint64_t mask, std::int32_t y1, std::int32_t y2)
{
    auto row_of = [&](std::int64_t y) { return pitch * std::size_t(std::uint64_t(y - base) & mask); };
    std::size_t above = row_of(y1 - 1), row = row_of(y1), below = row_of(y1 + 1);
    float last = mean9(left, centre, right, above, row, below, centre[above]);
    centre[row] = last;
    for (std::int32_t y = y1 + 1; y <= y2; ++y) {
        above = row;
        row = below;
        below = row_of(y + 1);
        last = mean9(left, centre, right, above, row, below, last);
        centre[row] = last;
    }
}

// Columns walked from one copy: a cache line of floats.
constexpr std::int32_t strip_columns = 16;
// The copy's row: the strip with the column on either side.
constexpr std::int32_t strip_pitch = strip_columns + 2;
// How far ahead of the copying the rows are asked for.
constexpr std::size_t prefetch_rows = 16;

// Whole-number rectangles. Walking a column of the map itself reads a new
// page on every row, and rows a power of two apart share cache sets, so
// wide enough maps are walked a strip of columns at a time in a dense copy of
// the strip with its two neighbouring columns: the same visits in the same
// order, on a copy that nothing else touches while the strip is walked.
void smooth_whole(heightfield &hf, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2)
{
    float *d = hf.data();
    const std::size_t w = hf.width();
    const std::uint32_t wm = hf.width() - 1, hm = hf.height() - 1;
    if (y1 > y2)
        return;
    if (hf.width() < 2 * strip_columns || y2 - y1 < strip_columns) {
        for (std::int32_t x = x1; x <= x2; ++x)
            smooth_column(d + (static_cast<std::uint32_t>(x - 1) & wm), d + (static_cast<std::uint32_t>(x) & wm),
                          d + (static_cast<std::uint32_t>(x + 1) & wm), w, 0, hm, y1, y2);
        return;
    }
    // The rows read, y1 - 1 to y2 + 1: the whole map's when they reach round
    // it, else a copy of just those.
    const std::int64_t read = std::int64_t(y2) - y1 + 3;
    const bool every_row = read >= std::int64_t(hf.height());
    const std::int64_t base = every_row ? 0 : std::int64_t(y1) - 1;
    const std::uint64_t mask = every_row ? hm : std::bit_ceil(std::uint64_t(read)) - 1;
    const std::size_t rows = every_row ? hf.height() : std::size_t(read);
    float *strip = thread_scratch(std::size_t(mask + 1) * strip_pitch).data();
    const auto map_row = [&](std::size_t i) { return d + w * (std::uint64_t(base + std::int64_t(i)) & hm); };
    const auto strip_row = [&](std::size_t i) { return strip + strip_pitch * (std::uint64_t(i) & mask); };
    for (std::int64_t x0 = x1; x0 <= x2; x0 += strip_columns) {
        const auto columns = std::int32_t(std::min<std::int64_t>(strip_columns, x2 - x0 + 1));
        const std::size_t left = std::uint64_t(x0 - 1) & wm;
        // The strip is one run of each row unless it wraps round the row's end.
        const bool one_run = left + columns + 2 <= w;
        const auto column = [&](std::int32_t c) { return std::uint64_t(x0 - 1 + c) & wm; };
        for (std::size_t i = 0; i < rows; ++i) {
            if (one_run) {
                // Rows are far apart: ask for the lines of the rows ahead
                // (the first, the last but one and the last sample) while
                // this one is copied.
                for (std::int32_t c : {0, columns, columns + 1})
                    __builtin_prefetch(map_row(i + prefetch_rows) + left + c);
                std::copy_n(map_row(i) + left, columns + 2, strip_row(i));
            } else {
                for (std::int32_t c = 0; c < columns + 2; ++c)
                    strip_row(i)[c] = map_row(i)[column(c)];
            }
        }
        for (std::int32_t c = 0; c < columns; ++c)
            smooth_column(strip + c, strip + c + 1, strip + c + 2, strip_pitch, base, mask, y1, y2);
        for (std::size_t i = 0; i < rows; ++i) {
            if (one_run)
                std::copy_n(strip_row(i) + 1, columns, map_row(i) + left + 1);
            else
                for (std::int32_t c = 1; c <= columns; ++c)
                    map_row(i)[column(c)] = strip_row(i)[c];
        }
    }
}

// The first of the eight neighbours in visiting order that no later one beats.
template <class Better> platform::point neighbour(const heightfield &hf, float x, float y, Better better)
{
    const float l = x - 1.0f, r = x + 1.0f, t = y - 1.0f, b = y + 1.0f;
    const platform::point order[] = {{r, t}, {r, b}, {l, b}, {x, t}, {x, b}, {r, y}, {l, y}};
    platform::point best{l, t};
    float best_height = hf.heightat(l, t);
    for (const platform::point &p : order) {
        float h = hf.heightat(p.x, p.y);
        if (better(h, best_height)) {
            best = p;
            best_height = h;
        }
    }
    return best;
}

template <class Op, class Stop = ring_brush::never_stop>
void brush(heightfield &hf, float x, float y, float amount, float radius, Op op, Stop stop = {})
{
    float *d = hf.data();
    const std::size_t w = hf.width();
    const std::uint32_t wm = hf.width() - 1, hm = hf.height() - 1;
    ring_brush::stroke(
        x, y, amount, radius,
        [=](std::int32_t column, std::int32_t row) -> float & {
            return d[(static_cast<std::uint32_t>(column) & wm) + w * (static_cast<std::uint32_t>(row) & hm)];
        },
        op, stop);
}

constexpr auto plus = [](float h, float change) { return h + change; };
constexpr auto minus = [](float h, float change) { return h - change; };

// Reports to `meter` `weight` units of work for each unit the walk reports.
auto counted(work_meter &meter, int weight = 1)
{
    return [&meter, weight](int units) { return meter.count(std::int64_t(units) * weight); };
}

// A smoothed sample with its region test costs about as much as this many brush cells.
constexpr int region_visit_weight = 16;
// One rectangle (or row of buckets) of the region's lookup, likewise.
constexpr int region_prepare_weight = 256;

} // namespace

heightfield::heightfield(std::uint32_t width, std::uint32_t height, float initial)
    : width_(width), height_(height),
      storage_(std::make_shared<std::vector<float>>(std::size_t(width) * height, initial)), data_(storage_->data())
{
}

heightfield::heightfield(const heightfield &other)
    : dirty(other.dirty), width_(other.width_), height_(other.height_),
      storage_(std::make_shared<std::vector<float>>(*other.storage_)), data_(storage_->data())
{
}

heightfield::heightfield(heightfield &&other) noexcept
    : dirty(other.dirty), width_(other.width_), height_(other.height_), storage_(std::move(other.storage_)),
      data_(std::exchange(other.data_, nullptr))
{
}

heightfield &heightfield::operator=(const heightfield &other)
{
    if (this != &other) {
        // Heights of the same size go over the ones there are: a copy into a
        // spare (the live view's) must not cost a new map each time.
        const std::size_t samples = std::size_t(other.width_) * other.height_;
        if (width_ == other.width_ && height_ == other.height_ && storage_ && storage_->size() == samples)
            std::copy_n(other.data_, samples, data_);
        else
            replace(other.width_, other.height_, std::vector<float>(*other.storage_));
    }
    dirty = other.dirty;
    return *this;
}

heightfield &heightfield::operator=(heightfield &&other)
{
    if (this != &other) {
        replace(other.width_, other.height_, std::move(*other.storage_));
        other.data_ = other.storage_->data();
    }
    dirty = other.dirty;
    return *this;
}

void heightfield::replace(std::uint32_t width, std::uint32_t height, std::vector<float> &&heights)
{
    if (storage_.use_count() > 1 && width == width_ && height == height_) {
        std::copy(heights.begin(), heights.end(), data_);
    } else if (storage_.use_count() == 1) {
        *storage_ = std::move(heights);
    } else {
        // Shared with a view, or none at all once moved from.
        storage_ = std::make_shared<std::vector<float>>(std::move(heights));
    }
    width_ = width;
    height_ = height;
    data_ = storage_->data();
}

std::size_t heightfield::index(float x, float y) const
{
    return wrapped(x, width_ - 1) + std::size_t(width_) * wrapped(y, height_ - 1);
}

void heightfield::smooth(float x1, float y1, float x2, float y2)
{
    std::int32_t xa, xb, ya, yb;
    if (whole_steps(x1, x2, xa, xb) && whole_steps(y1, y2, ya, yb))
        smooth_whole(*this, xa, ya, xb, yb);
    else
        smooth_walk(*this, x1, y1, x2, y2, [](float, float) { return true; });
    dirty = true;
}

void heightfield::smoothregion(platform::region region)
{
    const platform::rect frame = region.frame();
    smooth_walk(*this, frame.left, frame.top, frame.right, frame.bottom, [&region](float x, float y) {
        return region.contains({x, y});
    });
    dirty = true;
}

void heightfield::smoothregion(platform::region region, work_meter &meter)
{
    // The region's lookup over many large squares is itself long work.
    if (!region.prepare([&meter] { return meter.count(region_prepare_weight); }))
        return;
    const platform::rect frame = region.frame();
    smooth_walk(
        *this, frame.left, frame.top, frame.right, frame.bottom,
        [&region](float x, float y) {
            return region.contains({x, y});
        },
        counted(meter, region_visit_weight));
    dirty = true;
}

platform::point heightfield::getlowestpoint(float x, float y) const
{
    return neighbour(*this, x, y, [](float h, float best) { return h < best; });
}

platform::point heightfield::gethighestpoint(float x, float y) const
{
    return neighbour(*this, x, y, [](float h, float best) { return h > best; });
}

void heightfield::raise(float x, float y, float amount, float radius)
{
    brush(*this, x, y, amount, radius, plus);
    dirty = true;
}

void heightfield::lower(float x, float y, float amount, float radius)
{
    brush(*this, x, y, amount, radius, minus);
    dirty = true;
}

void heightfield::raise(float x, float y, float amount, float radius, work_meter &meter)
{
    brush(*this, x, y, amount, radius, plus, counted(meter));
    dirty = true;
}

void heightfield::lower(float x, float y, float amount, float radius, work_meter &meter)
{
    brush(*this, x, y, amount, radius, minus, counted(meter));
    dirty = true;
}

// Unlike raise and lower, merge leaves `dirty` alone: no tool calls it, and a
// caller that merges must mark the change itself.
void heightfield::merge(float x, float y, float amount, float radius)
{
    brush(*this, x, y, amount, radius, [](float h, float change) { return (h + change) * 0.5f; });
}

void heightfield::assign(std::uint32_t width, std::uint32_t height, std::vector<float> heights)
{
    replace(width, height, std::move(heights));
    dirty = true;
}

} // namespace terrainutil
