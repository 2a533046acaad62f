/*
 * Answers whether a point lies in a union of rectangles, by a plain scan for up to eight and by a
 * bucket grid above that. include() stores a rectangle and marks the grid stale; the next
 * contains() or prepare() that needs it rebuilds it under grid_lock_, then raises grid_ready_,
 * which later queries test without locking. A query maps the point to one bucket, where the full
 * flag settles it or the bucket's members are tested. include() takes no lock, so it must not
 * overlap other use of the region.
 */
#include "platform/region.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace platform
{

namespace
{

// Below this many rectangles a plain scan is quicker than any grid.
constexpr std::size_t scan_limit = 8;
constexpr double buckets_per_rect = 64.0;
constexpr double max_buckets = 1 << 20;

bool inside(const rect &r, point p)
{
    // Comparisons with NaN are false, so a NaN point lies in no rectangle.
    return r.left <= p.x && p.x <= r.right && r.top <= p.y && p.y <= r.bottom;
}

// A rectangle with a NaN side or left > right holds no point.
bool holds_nothing(const rect &r)
{
    return !(r.left <= r.right && r.top <= r.bottom);
}

bool bounded(const rect &r)
{
    return std::isfinite(r.left) && std::isfinite(r.top) && std::isfinite(r.right) && std::isfinite(r.bottom);
}

} // namespace

region::region(const region &other)
{
    // A const contains() on another thread may be building other's grid, so the lock is held while
    // it is copied.
    std::lock_guard lock(other.grid_lock_);
    rects_ = other.rects_;
    frame_ = other.frame_;
    grid_ = other.grid_;
    grid_ready_.store(other.grid_ready_.load());
}

region &region::operator=(const region &other)
{
    if (this != &other) {
        // Going through a copy holds only other's lock, so two regions assigned to each other
        // cannot deadlock.
        region copy(other);
        rects_ = std::move(copy.rects_);
        frame_ = copy.frame_;
        grid_ = std::move(copy.grid_);
        grid_ready_.store(copy.grid_ready_.load());
    }
    return *this;
}

void region::include(const rect &r)
{
    if (rects_.empty()) {
        // Merging with the default frame would pull in its 0 corner: a first rectangle from 10 to
        // 20 would get left 0.
        frame_ = r;
    } else {
        frame_.left = std::min(frame_.left, r.left);
        frame_.top = std::min(frame_.top, r.top);
        frame_.right = std::max(frame_.right, r.right);
        frame_.bottom = std::max(frame_.bottom, r.bottom);
    }
    rects_.push_back(r);
    grid_ready_.store(false);
}

bool region::contains(point p) const
{
    if (rects_.size() <= scan_limit)
        return std::any_of(rects_.begin(), rects_.end(), [p](const rect &r) { return inside(r, p); });
    // The acquire pairs with the release store below: a thread that sees true also sees the
    // finished grid_. The second test, under the lock, stops waiting threads from building it
    // again.
    if (!grid_ready_.load(std::memory_order_acquire)) {
        std::lock_guard lock(grid_lock_);
        if (!grid_ready_.load(std::memory_order_relaxed)) {
            build_grid(nullptr);
            grid_ready_.store(true, std::memory_order_release);
        }
    }
    return grid_contains(p);
}

bool region::prepare(const std::function<bool()> &stop) const
{
    if (rects_.size() <= scan_limit || grid_ready_.load(std::memory_order_acquire))
        return true;
    std::lock_guard lock(grid_lock_);
    if (grid_ready_.load(std::memory_order_relaxed))
        return true;
    // stop runs with grid_lock_ held, so it must not query or copy this region.
    if (!build_grid(&stop))
        return false;
    grid_ready_.store(true, std::memory_order_release);
    return true;
}

std::int32_t region::grid::bucket(float v, float origin, double scale, std::int32_t n)
{
    // Example: origin 0, scale 0.1 and n 10 put 35 in bucket 3, while 100, the far edge, gives t =
    // 10 and is clamped to bucket 9.
    const double t = (static_cast<double>(v) - static_cast<double>(origin)) * scale;
    if (!(t > 0.0))
        return 0;
    if (t >= static_cast<double>(n))
        return n - 1;
    return static_cast<std::int32_t>(t);
}

bool region::grid_contains(point p) const
{
    const grid &g = grid_;
    // These rectangles reach outside the box, so they must be tried before the box rejects the
    // point.
    for (std::uint32_t i : g.unbounded)
        if (inside(rects_[i], p))
            return true;
    if (!inside(g.box, p))
        return false;
    const std::size_t b = std::size_t(g.bucket_x(p.x)) + std::size_t(g.nx) * std::size_t(g.bucket_y(p.y));
    if (g.full[b])
        return true;
    for (std::uint32_t k = g.start[b]; k < g.start[b + 1]; ++k)
        if (inside(rects_[g.members[k]], p))
            return true;
    return false;
}

bool region::build_grid(const std::function<bool()> *stop) const
{
    const auto stopped = [stop] { return stop && (*stop)(); };
    grid g;
    std::vector<std::uint32_t> gridded;
    for (std::uint32_t i = 0; i < rects_.size(); ++i) {
        const rect &r = rects_[i];
        if (holds_nothing(r))
            continue;
        // An infinite side would stretch the box without limit and bring the scale to 0, leaving
        // the grid useless.
        if (!bounded(r)) {
            g.unbounded.push_back(i);
            continue;
        }
        if (gridded.empty()) {
            g.box = r;
        } else {
            g.box.left = std::min(g.box.left, r.left);
            g.box.top = std::min(g.box.top, r.top);
            g.box.right = std::max(g.box.right, r.right);
            g.box.bottom = std::max(g.box.bottom, r.bottom);
        }
        gridded.push_back(i);
    }

    // Buckets roughly square, about buckets_per_rect of them per rectangle.
    const double ex = double(g.box.right) - double(g.box.left), ey = double(g.box.bottom) - double(g.box.top);
    const double target = std::min(max_buckets, std::max(1.0, buckets_per_rect * double(gridded.size())));
    // The first value keeps a thin box from getting more than target buckets along one axis.
    // Example: 16 rectangles in a 640 x 160 box give target 1024 and side 10, so 64 x 16 buckets.
    double side = std::max(ex, ey) / target;
    if (ex > 0.0 && ey > 0.0)
        side = std::max(side, std::sqrt(ex * ey / target));
    auto count = [side](double extent) {
        return side > 0.0 ? std::int32_t(std::clamp(std::ceil(extent / side), 1.0, max_buckets)) : 1;
    };
    g.nx = count(ex);
    g.ny = count(ey);
    g.sx = ex > 0.0 ? double(g.nx) / ex : 0.0;
    g.sy = ey > 0.0 ? double(g.ny) / ey : 0.0;

    const std::size_t nx = std::size_t(g.nx), buckets = nx * std::size_t(g.ny);
    // Full buckets through a 2-D difference array; the border buckets of each
    // rectangle get it as a member, counted first, then filled.
    std::vector<std::int32_t> cover((nx + 1) * (std::size_t(g.ny) + 1), 0);
    g.start.assign(buckets + 1, 0);
    auto each_border = [&](const rect &r, auto visit) {
        const std::int32_t l = g.bucket_x(r.left), rt = g.bucket_x(r.right);
        const std::int32_t t = g.bucket_y(r.top), b = g.bucket_y(r.bottom);
        for (std::int32_t y = t; y <= b; ++y) {
            const bool edge_row = y == t || y == b;
            // Inner rows visit only the two end columns: with l = 2 and rt = 6, x goes 2, 6, 7 and
            // stops.
            for (std::int32_t x = l; x <= rt; x = edge_row || x == rt ? x + 1 : rt)
                visit(std::size_t(x) + nx * std::size_t(y));
        }
    };
    for (std::uint32_t i : gridded) {
        if (stopped())
            return false;
        const rect &r = rects_[i];
        // Buckets strictly between the border ones are wholly covered, because bucket numbers
        // never fall as a coordinate grows.
        const std::int32_t l = g.bucket_x(r.left) + 1, rt = g.bucket_x(r.right) - 1;
        const std::int32_t t = g.bucket_y(r.top) + 1, b = g.bucket_y(r.bottom) - 1;
        if (l <= rt && t <= b) {
            const std::size_t stride = nx + 1;
            // Four marks stand for the whole inner block: once summed, they add 1 inside it and
            // cancel out beyond it.
            cover[std::size_t(l) + stride * std::size_t(t)] += 1;
            cover[std::size_t(rt + 1) + stride * std::size_t(t)] -= 1;
            cover[std::size_t(l) + stride * std::size_t(b + 1)] -= 1;
            cover[std::size_t(rt + 1) + stride * std::size_t(b + 1)] += 1;
        }
        each_border(r, [&](std::size_t bucket) { ++g.start[bucket + 1]; });
    }
    g.full.assign(buckets, 0);
    const std::size_t stride = nx + 1;
    for (std::size_t y = 0; y < std::size_t(g.ny); ++y) {
        if (stopped())
            return false;
        for (std::size_t x = 0; x < nx; ++x) {
            // Running sum in place: left plus above, less the diagonal counted twice. It relies on
            // earlier rows and columns being summed already.
            std::int32_t &c = cover[x + stride * y];
            if (x > 0)
                c += cover[x - 1 + stride * y];
            if (y > 0)
                c += cover[x + stride * (y - 1)];
            if (x > 0 && y > 0)
                c -= cover[x - 1 + stride * (y - 1)];
            g.full[x + nx * y] = c > 0;
        }
    }
    // Turns counts into offsets: counts 2, 0, 3 make start 0, 2, 2, 5.
    for (std::size_t b = 0; b < buckets; ++b)
        g.start[b + 1] += g.start[b];
    g.members.resize(g.start[buckets]);
    // Next free slot per bucket, kept apart so that start stays intact. The pass below must visit
    // the same buckets as the counting pass, or entries would spill into a neighbour's range.
    std::vector<std::uint32_t> fill(g.start.begin(), g.start.end() - 1);
    for (std::uint32_t i : gridded) {
        if (stopped())
            return false;
        each_border(rects_[i], [&](std::size_t bucket) { g.members[fill[bucket]++] = i; });
    }
    // Replaced only when complete, so a stopped build leaves grid_ untouched.
    grid_ = std::move(g);
    return true;
}

} // namespace platform
