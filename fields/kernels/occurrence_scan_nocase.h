// The occurrence scan with ASCII case folding, for case-free field searches.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fields/kernels/limits.h"

namespace tallow::fields {

// A byte as the case-free comparisons see it: A to Z become a to z, every other byte,
// 0x80 to 0xFF included, stays as it is. Independent of the program's locale.
constexpr std::uint8_t fold_ascii(std::uint8_t byte) noexcept {
    return byte >= 'A' && byte <= 'Z' ? static_cast<std::uint8_t>(byte + 0x20) : byte;
}

// nth_occurrence with both text and pattern folded by fold_ascii before each byte is
// compared: the offset of occurrence `n`, or npos. Zero bytes are ordinary.
std::size_t nth_occurrence_nocase(std::string_view text, std::string_view pattern, long n) noexcept;

}  // namespace tallow::fields
