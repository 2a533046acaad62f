/*
 * Builds one synthetic terrain on first use and hands every caller in the program the same
 * read-only map, so a benchmark that changes heights works on its own copy.
 */
#pragma once

#include <cmath>
#include <random>

#include "terrain/heightfield.h"

// A 1024 x 1024 terrain with every band and both gentle and rough slopes.
inline const terrainutil::heightfield &bench_terrain()
{
    static const terrainutil::heightfield hf = [] {
        terrainutil::heightfield t;
        // The fixed seed gives the same noise, and so the same map, from run to run.
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> noise(-20.0f, 20.0f);
        float *h = t.data();
        for (std::uint32_t y = 0; y < t.height(); ++y)
            for (std::uint32_t x = 0; x < t.width(); ++x)
                h[y * t.width() + x] = 550.0f + 500.0f * std::sin(x * 0.011f) * std::cos(y * 0.017f) + noise(rng);
        return t;
    }();
    return hf;
}
