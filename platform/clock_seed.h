#pragma once

#include <cstdint>

namespace platform
{

// The seed that the reseeding tools hand to srandom: the low 32 bits of the
// clock, or, once fixed, N + k modulo 2^32 for the k-th request of the process.
std::uint32_t clock_seed();
void fix_clock_seed(std::uint32_t base);

} // namespace platform
