#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "reference/random_terrain.h"
#include "script/engine.h"
#include "support/status_recorder.h"
#include "terrain/heightfield.h"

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

// A small published heightfield, a status recorder and the engine's
// standard output captured; all restored afterwards.
class tool_test : public ::testing::Test
{
  protected:
    tool_test()
    {
        _height_field_ = &hf;
        saved_out_ = std::cout.rdbuf(out_.rdbuf());
        printed_from_ = terrainscript::scriptengine()->output.size();
    }
    ~tool_test() override
    {
        std::cout.rdbuf(saved_out_);
        _height_field_ = nullptr;
    }

    // What the engine printed since the test began.
    std::string printed() const
    {
        const std::string &output = terrainscript::scriptengine()->output;
        return output.size() < printed_from_ ? output : output.substr(printed_from_);
    }

    terrainutil::heightfield hf{64, 64, 100.0f};
    status_recorder sink;

  private:
    std::ostringstream out_;
    std::streambuf *saved_out_ = nullptr;
    std::size_t printed_from_ = 0;
};
