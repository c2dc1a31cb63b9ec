#include "strutil/kernels/char_set.h"

#include <cstring>

namespace tallow::strutil {

std::size_t char_set_pos(std::uint8_t c, std::string_view set) noexcept {
    if (set.empty()) return 0;
    const void *at = std::memchr(set.data(), c, set.size());
    return at == nullptr ? 0 : static_cast<std::size_t>(static_cast<const char *>(at) - set.data()) + 1;
}

// The 16-bit form: the low byte of `ch` looked up among `count` members (at most 65535,
// so the position fits).
std::uint16_t char_set_pos(std::uint16_t ch, std::uint16_t count, const std::uint8_t *members) noexcept {
    std::string_view set(reinterpret_cast<const char *>(members), count);
    return static_cast<std::uint16_t>(char_set_pos(static_cast<std::uint8_t>(ch & 0xFF), set));
}

void char_set_positions(CharSetPositions &positions, std::uint16_t count, const std::uint8_t *members) noexcept {
    positions.fill(0);
    // From the last member to the first, so that a byte's first occurrence is written last.
    for (std::uint16_t i = count; i > 0; --i) positions[members[i - 1]] = i;
}

ByteSet make_byte_set(std::string_view set) noexcept {
    ByteSet table{};
    for (char ch : set) {
        auto b = static_cast<std::uint8_t>(ch);
        table.member[b] = 1;
        table.rows[(b & 15) + 16 * (b >> 7)] |= static_cast<std::uint8_t>(1u << ((b >> 4) & 7));
    }
    return table;
}

ByteSet complement(const ByteSet &set) noexcept {
    ByteSet inverse;
    for (std::size_t i = 0; i < sizeof inverse.rows; ++i) inverse.rows[i] = static_cast<std::uint8_t>(~set.rows[i]);
    for (std::size_t i = 0; i < sizeof inverse.member; ++i) inverse.member[i] = set.member[i] ^ 1;
    return inverse;
}

}  // namespace tallow::strutil
