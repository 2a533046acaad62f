#include "platform/region.h"

#include <algorithm>

namespace platform {

void region::include(const rect &r)
{
    if (rects_.empty()) {
        frame_ = r;
    } else {
        frame_.left = std::min(frame_.left, r.left);
        frame_.top = std::min(frame_.top, r.top);
        frame_.right = std::max(frame_.right, r.right);
        frame_.bottom = std::max(frame_.bottom, r.bottom);
    }
    rects_.push_back(r);
}

bool region::contains(point p) const
{
    return std::any_of(rects_.begin(), rects_.end(), [p](const rect &r) {
        return r.left <= p.x && p.x <= r.right && r.top <= p.y && p.y <= r.bottom;
    });
}

} // namespace platform
