#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/status_sink.h"
#include "reference/random_terrain.h"
#include "script/engine.h"
#include "terrain/heightfield.h"

// One posted status message: a title or a percent.
struct posted {
    std::uint32_t what;
    std::string title;
    float percent;
    friend bool operator==(const posted &, const posted &) = default;
    friend std::ostream &operator<<(std::ostream &os, const posted &p)
    {
        if (p.what == platform::status_title_what)
            return os << "title \"" << p.title << "\"";
        return os << "percent " << p.percent;
    }
};

inline posted title(const std::string &text)
{
    return {platform::status_title_what, text, 0.0f};
}
inline posted percent(float fraction)
{
    return {platform::status_percent_what, "", fraction};
}

class recording_sink : public platform::status_sink
{
  public:
    void post(const platform::message &m) override
    {
        if (m.what == platform::status_title_what)
            posts.push_back(title(m.find_string("Title").value_or("?")));
        else
            posts.push_back(percent(m.find_float("Percent").value_or(-1.0f)));
    }
    std::vector<posted> posts;
};

// A bumpy terrain of the field's size; setting it up draws nothing from random().
inline void roughen(terrainutil::heightfield &hf, std::uint32_t seed)
{
    hf = reference::random_terrain(hf.width(), hf.height(), seed);
}

// Bit for bit, NaN included; names the first sample that differs.
inline ::testing::AssertionResult same_heights(const terrainutil::heightfield &a, const terrainutil::heightfield &b)
{
    if (a.width() != b.width() || a.height() != b.height())
        return ::testing::AssertionFailure() << "sizes differ";
    for (std::uint32_t i = 0; i < a.width() * a.height(); ++i)
        if (std::memcmp(&a.data()[i], &b.data()[i], sizeof(float)) != 0)
            return ::testing::AssertionFailure() << "sample (" << i % a.width() << ", " << i / a.width()
                                                 << "): " << a.data()[i] << " vs " << b.data()[i];
    return ::testing::AssertionSuccess();
}

// A small published heightfield, a recording status window and the engine's
// standard output captured; all restored afterwards.
class tool_test : public ::testing::Test
{
  protected:
    tool_test()
    {
        _height_field_ = &hf;
        initStatusWindow(&sink);
        saved_out_ = std::cout.rdbuf(out_.rdbuf());
        printed_from_ = terrainscript::scriptengine()->output.size();
    }
    ~tool_test() override
    {
        std::cout.rdbuf(saved_out_);
        initStatusWindow(nullptr);
        _height_field_ = nullptr;
    }

    // What the engine printed since the test began.
    std::string printed() const
    {
        const std::string &output = terrainscript::scriptengine()->output;
        return output.size() < printed_from_ ? output : output.substr(printed_from_);
    }

    terrainutil::heightfield hf{64, 64, 100.0f};
    recording_sink sink;

  private:
    std::ostringstream out_;
    std::streambuf *saved_out_ = nullptr;
    std::size_t printed_from_ = 0;
};
