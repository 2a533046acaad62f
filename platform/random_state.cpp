#include "platform/random_state.h"

#include <cstdlib>
#include <cstring>

namespace platform
{

namespace
{

// The default generator (glibc's TYPE_3) keeps 31 words behind one word that
// says, on saving, which word is next: 5 * position + 3.
constexpr std::int32_t generator_type = 3;
constexpr std::int32_t types = 5;
constexpr std::int32_t words = 31;

// Makes `scratch` current for a moment: the state left behind is saved into
// its own array, which is returned.
char *step_aside(random_state &scratch)
{
    return ::initstate(1, reinterpret_cast<char *>(scratch.data()), scratch.size());
}

} // namespace

random_state save_random_state()
{
    random_state scratch{};
    char *current = step_aside(scratch);
    random_state saved;
    std::memcpy(saved.data(), current, saved.size());
    ::setstate(current);
    return saved;
}

bool restore_random_state(const random_state &state)
{
    std::int32_t head;
    std::memcpy(&head, state.data(), sizeof head);
    if (head < 0 || head % types != generator_type || head / types >= words)
        return false;
    random_state scratch{};
    char *current = step_aside(scratch);
    std::memcpy(current, state.data(), state.size());
    ::setstate(current);
    return true;
}

std::string hex_text(const random_state &state)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(2 * state.size());
    for (unsigned char byte : state) {
        text += digits[byte >> 4];
        text += digits[byte & 0xF];
    }
    return text;
}

std::optional<random_state> random_state_from_hex(std::string_view text)
{
    random_state state;
    if (text.size() != 2 * state.size())
        return std::nullopt;
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        return -1;
    };
    for (std::size_t i = 0; i < state.size(); ++i) {
        const int high = digit(text[2 * i]), low = digit(text[2 * i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        state[i] = static_cast<unsigned char>(high * 16 + low);
    }
    return state;
}

} // namespace platform
