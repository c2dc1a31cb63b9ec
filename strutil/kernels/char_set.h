// Character sets: a string whose bytes are its members, looked up by exact byte value.
// The first occurrence of a byte in a set is the one found.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tallow::strutil {

// The position, counting from 1, of the first of the `count` members equal to the low
// byte of `ch`; 0 when none is, and always 0 when `count` is 0 (members may then be
// nullptr).
std::uint16_t char_set_pos(std::uint16_t ch, std::uint16_t count, const std::uint8_t *members) noexcept;

// The same at full width: the position, from 1, of the first member of `set` equal to
// `c`; 0 when none is.
std::size_t char_set_pos(std::uint8_t c, std::string_view set) noexcept;

// What char_set_pos gives for each of the 256 byte values, for one set.
using CharSetPositions = std::array<std::uint16_t, 256>;

// Fills `positions` for the set in one pass over its members.
void char_set_positions(CharSetPositions &positions, std::uint16_t count, const std::uint8_t *members) noexcept;

// From this many bytes to look up on, a call builds a table once instead of scanning
// the set for every byte: the table costs about as much as a dozen scans.
inline constexpr std::size_t kCharSetTableLookups = 16;

// Membership of every byte value in one set, built once and then read for each byte.
// `member` answers for one byte; `rows` holds the same answers for a 16-byte vector
// lookup: for a byte b, bit (b >> 4) & 7 of rows[(b & 15) + 16 * (b >> 7)] is set
// when b is a member.
struct ByteSet {
    std::uint8_t rows[32];
    std::uint8_t member[256];  // 1 for a member, 0 otherwise
};

// The membership table of `set`, in one pass over its bytes.
ByteSet make_byte_set(std::string_view set) noexcept;

// The membership table of `set` with every answer inverted: the bytes not in it.
ByteSet complement(const ByteSet &set) noexcept;

}  // namespace tallow::strutil
