#pragma once

#include <cstdint>
#include <optional>

namespace platform
{

// The seed that the reseeding tools hand to srandom: the low 32 bits of the
// clock, or, once fixed, N + k modulo 2^32 for the k-th request of the process.
std::uint32_t clock_seed();
void fix_clock_seed(std::uint32_t base);

// Starts the random numbers afresh: with a seed, srandom(seed) and the clock
// seeds fixed at it (vellacor-cli's --seed, the seed command); without one,
// as a process starts: random() in the C library's initial state, which
// srandom(1) gives, and the clock seeds read from the clock.
void start_random(std::optional<std::uint32_t> seed);

// What the next clock_seed() will return, without taking it. Before the seed
// is fixed the clock is read now and that reading is kept for the next
// request, so a session can record the seed a run is about to use.
std::uint32_t next_clock_seed();

} // namespace platform
