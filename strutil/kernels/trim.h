// Trimming: spaces removed at both ends and every run of spaces inside reduced to one.
// Only the byte 0x20 counts as a space; tabs and every other byte are ordinary text.
#pragma once

#include <cstddef>
#include <string_view>

namespace tallow::strutil {

// `s` without the spaces at its start and its end: a view into `s`, empty when `s`
// holds nothing but spaces.
std::string_view trim_ends(std::string_view s) noexcept;

// The length `text` has once every run of spaces in it is reduced to one space.
std::size_t collapsed_size(std::string_view text) noexcept;

// Writes `text` with every run of spaces reduced to one into `out` and returns how many
// bytes that is (collapsed_size(text), never more than text.size()). `out` may be
// text.data() itself: the collapse then happens in place.
std::size_t collapse_spaces(std::string_view text, char *out) noexcept;

// The size of trim(s): trimmed at both ends and collapsed.
inline std::size_t trimmed_size(std::string_view s) noexcept { return collapsed_size(trim_ends(s)); }

// Writes `s` trimmed at both ends and collapsed into `out` (room for trimmed_size(s)
// bytes) and returns that size.
inline std::size_t trim(std::string_view s, char *out) noexcept { return collapse_spaces(trim_ends(s), out); }

}  // namespace tallow::strutil
