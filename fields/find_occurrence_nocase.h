// The occurrence scan with ASCII case folding, for case-free field searches.
#pragma once

#include <cstdint>

namespace tallow {

// A byte as the case-free comparisons see it: A to Z become a to z, every other byte,
// 0x80 to 0xFF included, stays as it is. Independent of the program's locale.
constexpr std::uint8_t fold_ascii(std::uint8_t byte) noexcept {
    return byte >= 'A' && byte <= 'Z' ? static_cast<std::uint8_t>(byte + 0x20) : byte;
}

// find_occurrence with both text and pattern folded by fold_ascii before each byte is
// compared: the first byte of the n-th occurrence, or nullptr. Zero bytes are ordinary.
const std::uint8_t *find_occurrence_nocase(const std::uint8_t *text, std::uint16_t text_len,
                                           const std::uint8_t *pattern, std::uint16_t pattern_len,
                                           std::int16_t n) noexcept;

}  // namespace tallow
