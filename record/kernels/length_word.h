// The length word of a string item in a record string: an unsigned 16-bit count,
// little-endian, in front of the string's bytes.
#pragma once

#include <cstdint>

namespace tallow::record {

// The length word stored at `at` (2 bytes).
inline std::uint16_t read_length_word(const std::uint8_t *at) noexcept {
    return static_cast<std::uint16_t>(at[0] | at[1] << 8);
}

// Stores `length` as a length word at `at` (2 bytes).
inline void write_length_word(std::uint8_t *at, std::uint16_t length) noexcept {
    at[0] = static_cast<std::uint8_t>(length);
    at[1] = static_cast<std::uint8_t>(length >> 8);
}

}  // namespace tallow::record
