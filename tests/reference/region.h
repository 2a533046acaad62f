/*
 * Gathers rectangles by appending them unmerged, so they may overlap or repeat, tests a point by
 * scanning them in order, and reduces them to one bounding rectangle that a caller can walk while
 * testing each point.
 */
#pragma once

#include <algorithm>
#include <vector>

#include "platform/geometry.h"

namespace reference
{

// A plain list of inclusive float rectangles.
struct region {
    std::vector<platform::rect> rects;

    void include(const platform::rect &r) { rects.push_back(r); }

    bool contains(platform::point p) const
    {
        return std::any_of(rects.begin(), rects.end(), [p](const platform::rect &r) {
            return r.left <= p.x && p.x <= r.right && r.top <= p.y && p.y <= r.bottom;
        });
    }

    platform::rect frame() const
    {
        // front() on an empty vector is undefined, so an empty region returns early.
        if (rects.empty())
            return {};
        platform::rect f = rects.front();
        for (const platform::rect &r : rects) {
            f.left = std::min(f.left, r.left);
            f.top = std::min(f.top, r.top);
            f.right = std::max(f.right, r.right);
            f.bottom = std::max(f.bottom, r.bottom);
        }
        return f;
    }
};

} // namespace reference
