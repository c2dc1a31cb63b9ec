// Character sets: a string whose bytes are its members, looked up by exact byte value.
// The first occurrence of a byte in a set is the one found.
#pragma once

#include <array>
#include <cstdint>

namespace tallow {

// The position, counting from 1, of the first of the `count` members equal to the low
// byte of `ch`; 0 when none is, and always 0 when `count` is 0 (members may then be
// nullptr).
std::uint16_t char_set_pos(std::uint16_t ch, std::uint16_t count, const std::uint8_t *members) noexcept;

// What char_set_pos gives for each of the 256 byte values, for one set.
using CharSetPositions = std::array<std::uint16_t, 256>;

// Fills `positions` for the set in one pass over its members.
void char_set_positions(CharSetPositions &positions, std::uint16_t count, const std::uint8_t *members) noexcept;

// From this many bytes to look up on, a call builds the positions table once instead of
// scanning the set for every byte: the table costs about as much as a dozen scans.
inline constexpr std::uint16_t kCharSetTableLookups = 16;

}  // namespace tallow
