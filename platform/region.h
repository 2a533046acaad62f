#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "platform/geometry.h"

namespace platform
{

// A set of rectangles with float coordinates, each inclusive on all four sides.
// contains() answers from a bucket grid built on its first call after an
// include, so its cost does not grow with the number of rectangles.
class region
{
  public:
    region() = default;
    region(const region &other);
    region &operator=(const region &other);

    void include(const rect &r);
    // The float bounding box of every included rectangle; an empty region's
    // frame has right < left, so a walk over it visits nothing.
    rect frame() const { return frame_; }
    bool contains(point p) const;
    // Builds the grid that contains() answers from, unless `stop` answers
    // true first (it is asked once per rectangle and per row of buckets):
    // so that a caller can give up on a region of many large rectangles.
    // False when stopped; contains() then builds the grid itself.
    bool prepare(const std::function<bool()> &stop) const;
    bool empty() const { return rects_.empty(); }
    const std::vector<rect> &rects() const { return rects_; }

  private:
    // Buckets keyed by a monotone function of each coordinate, so a point's
    // bucket always lies within the bucket span of any rectangle holding it.
    struct grid {
        rect box;      // bounding box of the gridded rectangles
        double sx = 0; // buckets per unit
        double sy = 0;
        std::int32_t nx = 0;
        std::int32_t ny = 0;
        std::vector<std::uint8_t> full;       // some rectangle holds every point of the bucket
        std::vector<std::uint32_t> start;     // per bucket, its first entry in members
        std::vector<std::uint32_t> members;   // rectangles that reach into a bucket without filling it
        std::vector<std::uint32_t> unbounded; // rectangles with an infinite side, checked always

        std::int32_t bucket_x(float x) const { return bucket(x, box.left, sx, nx); }
        std::int32_t bucket_y(float y) const { return bucket(y, box.top, sy, ny); }
        static std::int32_t bucket(float v, float origin, double scale, std::int32_t n);
    };

    // False, building nothing, once `stop` (when given) answers true.
    bool build_grid(const std::function<bool()> *stop) const;
    bool grid_contains(point p) const;

    std::vector<rect> rects_;
    rect frame_;
    mutable std::mutex grid_lock_;
    mutable std::atomic<bool> grid_ready_{false};
    mutable grid grid_;
};

} // namespace platform
