#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform
{

// The whole state of the C library's random(): the 128-byte state array that
// srandom fills by default, as initstate and setstate exchange it. With it a
// run's draws can be repeated exactly, wherever the sequence had got to.
using random_state = std::array<unsigned char, 128>;

random_state save_random_state();
// False, changing nothing, for a state that random() could not have been in.
bool restore_random_state(const random_state &state);

// 256 lower-case hexadecimal digits, and back; nothing for any other text.
std::string hex_text(const random_state &state);
std::optional<random_state> random_state_from_hex(std::string_view text);

} // namespace platform
