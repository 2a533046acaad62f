/*
 * Checks two numeric conversions against tables of edge values: double or float to a 32-bit
 * integer, and double to float. Each table feeds one parameterized test, and NaN to float has a
 * test of its own because NaN never equals itself.
 */
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

#include "platform/conversions.h"

namespace
{

struct to_i32_case {
    double v;
    std::int32_t expected;
};

class ToI32 : public ::testing::TestWithParam<to_i32_case>
{
};

TEST_P(ToI32, TruncatesTowardZeroKeepingTheLow32Bits)
{
    EXPECT_EQ(platform::to_i32(GetParam().v), GetParam().expected) << GetParam().v;
    const float f = static_cast<float>(GetParam().v);
    // The float overload is tried only where the value survives the cast: 0.5 does, but
    // 2147483647.0 rounds to 2147483648.0f, and NaN fails the comparison.
    if (static_cast<double>(f) == GetParam().v) {
        EXPECT_EQ(platform::to_i32(f), GetParam().expected);
    }
}

const double inf = std::numeric_limits<double>::infinity();

// Out-of-range values wrap modulo 2^32: 2^32 + 5 gives 5, and 2^31 has only the sign bit set, so
// it gives the minimum. 9223372036854774784 is 2^63 - 1024, whose low 32 bits read as -1024.
// Infinities and NaN give 0.
INSTANTIATE_TEST_SUITE_P(
    Table, ToI32,
    ::testing::Values(to_i32_case{0.0, 0}, to_i32_case{-0.0, 0}, to_i32_case{0.5, 0}, to_i32_case{-0.5, 0},
                      to_i32_case{-1.5, -1}, to_i32_case{1023.999, 1023}, to_i32_case{2147483647.0, 2147483647},
                      to_i32_case{2147483648.0, std::numeric_limits<std::int32_t>::min()},
                      to_i32_case{4294967296.0 + 5.0, 5}, to_i32_case{-4294967296.0 - 1.0, -1},
                      to_i32_case{-2147483649.0, 2147483647}, to_i32_case{9223372036854774784.0, -1024},
                      to_i32_case{9223372036854775808.0, 0}, to_i32_case{-9223372036854775808.0, 0},
                      to_i32_case{1e300, 0}, to_i32_case{inf, 0}, to_i32_case{-inf, 0},
                      to_i32_case{std::numeric_limits<double>::quiet_NaN(), 0}));

struct narrow_case {
    double v;
    float expected;
};

class NarrowToFloat : public ::testing::TestWithParam<narrow_case>
{
};

TEST_P(NarrowToFloat, RoundsToNearestAndOverflowsToInfinity)
{
    const float got = platform::narrow_to_float(GetParam().v);
    EXPECT_EQ(got, GetParam().expected) << GetParam().v;
    // -0.0f == 0.0f holds, so only the sign bit shows that a negative zero was kept.
    EXPECT_EQ(std::signbit(got), std::signbit(GetParam().expected));
}

const float flt_max = std::numeric_limits<float>::max();
const float finf = std::numeric_limits<float>::infinity();

// 0x1.ffffffp127 lies halfway between flt_max and 2^128 and goes to infinity; the double just
// below it still rounds to flt_max. 0x1p-149 is the smallest positive float and must not be
// flushed to zero.
INSTANTIATE_TEST_SUITE_P(Table, NarrowToFloat,
                         ::testing::Values(narrow_case{0.1, 0.1f}, narrow_case{-0.0, -0.0f},
                                           narrow_case{double(flt_max), flt_max},
                                           narrow_case{0x1.fffffefffffffp127, flt_max},
                                           narrow_case{0x1.ffffffp127, finf}, narrow_case{-0x1.ffffffp127, -finf},
                                           narrow_case{1e39, finf}, narrow_case{-1e300, -finf}, narrow_case{inf, finf},
                                           narrow_case{1e-50, 0.0f}, narrow_case{-1e-50, -0.0f},
                                           narrow_case{0x1p-149, 0x1p-149f}));

TEST(NarrowToFloat, NanStaysNan)
{
    EXPECT_TRUE(std::isnan(platform::narrow_to_float(std::nan(""))));
}

} // namespace
