#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>

#include "platform/clock_seed.h"
#include "platform/image_buffer.h"
#include "script/engine.h"
#include "view/gl/headless_context.h"
#include "view/gl/offscreen_render.h"
#include "view/point_capture_target.h"
#include "workspace/working_set.h"

struct rgb {
    int r, g, b;
};

inline rgb colour_at(const platform::image_buffer &image, int x, int y)
{
    const std::uint8_t *p = image.pixel(x, y);
    return {p[2], p[1], p[0]};
}

// Every colour of the terrain has as much red or green as blue; the sky is
// bluer than either.
inline bool is_sky(rgb c)
{
    return c.b > std::max(c.r, c.g) + 10;
}

// The 2D view's colour of flat ground at height 100, give or take the
// rounding of filtered 8-bit colours.
inline bool is_flat_ground(rgb c)
{
    return std::abs(c.r - 90) <= 1 && std::abs(c.g - 178) <= 1 && std::abs(c.b - 90) <= 1;
}

// The editor's working set with the engine's output kept off the terminal;
// renders it as vellacor-cli does.
class render_test : public ::testing::Test
{
  protected:
    render_test()
    {
        platform::fix_clock_seed(3);
        saved_out_ = std::cout.rdbuf(out_.rdbuf());
        saved_err_ = std::cerr.rdbuf(err_.rdbuf());
    }
    ~render_test() override
    {
        std::cout.rdbuf(saved_out_);
        std::cerr.rdbuf(saved_err_);
    }

    void run(const std::string &script)
    {
        std::istringstream lines(script);
        for (std::string line; std::getline(lines, line);)
            terrainscript::scriptengine()->execute(line + "\n");
    }

    // A peak of cf-peak-builder at (x, y).
    void build_peak(float x, float y, int iterations = 3000)
    {
        run("use \"cf-peak-builder\"\nproperties\n\"num-iterations\" = " + std::to_string(iterations) +
            "\n\"ridge-width\" = 60.0\n\"ridge-height\" = 0.05\n\"peak-size\" = 200.0\n\"start-x\" = " +
            std::to_string(x) + "\n\"start-y\" = " + std::to_string(y) + "\nend-properties\napply\nrelease");
    }

    // The picture, or a skip when this machine has no OpenGL at all.
    std::optional<platform::image_buffer> render(const v_gui::render_request &request)
    {
        std::string why;
        auto image = v_gui::render_headless(*set.hf, set.shader, request, why);
        if (!image)
            ADD_FAILURE() << why;
        return image;
    }

    v_gui::headless_view view;
    v_gui::working_set set{view};

  private:
    std::ostringstream out_, err_;
    std::streambuf *saved_out_ = nullptr;
    std::streambuf *saved_err_ = nullptr;
};

// Skips the test, saying why, when no OpenGL context can be made here.
#define SKIP_WITHOUT_GL()                                                                                              \
    do {                                                                                                               \
        std::string why_;                                                                                              \
        if (!v_gui::headless_context::create(why_))                                                                    \
            GTEST_SKIP() << "no OpenGL context can be made: " << why_;                                                 \
    } while (false)
