#pragma once

#include <cstdint>

namespace platform
{

// The seed that the reseeding tools hand to srandom: the low 32 bits of the
// clock, or, once fixed, N + k modulo 2^32 for the k-th request of the process.
std::uint32_t clock_seed();
void fix_clock_seed(std::uint32_t base);

// What the next clock_seed() will return, without taking it. Before the seed
// is fixed the clock is read now and that reading is kept for the next
// request, so a session can record the seed a run is about to use.
std::uint32_t next_clock_seed();

} // namespace platform
