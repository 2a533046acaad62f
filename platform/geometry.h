#pragma once

namespace platform
{

struct point {
    float x = 0.0f;
    float y = 0.0f;
    friend bool operator==(const point &, const point &) = default;
};

// Inclusive on all four sides: rect{0, 0, 1024, 1024} covers 1025 x 1025 pixels.
struct rect {
    float left = 0.0f;
    float top = 0.0f;
    float right = -1.0f;
    float bottom = -1.0f;
    friend bool operator==(const rect &, const rect &) = default;
};

} // namespace platform
