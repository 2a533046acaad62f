#pragma once

#include <vector>

#include "platform/geometry.h"

namespace platform {

// A set of rectangles with float coordinates, each inclusive on all four sides.
class region {
public:
    void include(const rect &r);
    // The float bounding box of every included rectangle; an empty region's
    // frame has right < left, so a walk over it visits nothing.
    rect frame() const { return frame_; }
    bool contains(point p) const;
    bool empty() const { return rects_.empty(); }
    const std::vector<rect> &rects() const { return rects_; }

private:
    std::vector<rect> rects_;
    rect frame_;
};

} // namespace platform
