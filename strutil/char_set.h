// Character sets: a string whose bytes are its members, looked up by exact byte value.
// The first occurrence of a byte in a set is the one found.
#pragma once

#include <array>
#include <cstdint>

#include "host/host_strings.h"

namespace tallow {

// The position, counting from 1, of the first of the `count` members equal to the low
// byte of `ch`; 0 when none is, and always 0 when `count` is 0 (members may then be
// nullptr).
std::uint16_t char_set_pos(std::uint16_t ch, std::uint16_t count, const std::uint8_t *members) noexcept;

// What char_set_pos gives for each of the 256 byte values, for one set.
using CharSetPositions = std::array<std::uint16_t, 256>;

// Fills `positions` for the set in one pass over its members.
void char_set_positions(CharSetPositions &positions, std::uint16_t count, const std::uint8_t *members) noexcept;

// From this many look-ups on, a call builds the positions table once instead of scanning
// the set for every byte.
inline constexpr std::uint32_t kCharSetTableLookups = 64;

// Runs body(position), where position(byte) is char_set_pos of that byte in `set`, and
// returns what body returns. `lookups` is how many bytes body will look up: few are
// scanned for one by one, many read a table built here on the stack. The set's bytes
// must stay where they are while body runs.
template <class Body>
decltype(auto) with_char_set(HostBytes set, std::uint32_t lookups, Body &&body) {
    if (lookups < kCharSetTableLookups)
        return body([set](std::uint8_t c) noexcept { return char_set_pos(c, set.len, set.data); });
    CharSetPositions positions;
    char_set_positions(positions, set.len, set.data);
    return body([&positions](std::uint8_t c) noexcept { return positions[c]; });
}

}  // namespace tallow
