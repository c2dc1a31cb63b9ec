// Trimming: spaces removed at both ends and every run of spaces inside reduced to one.
// Only the byte 0x20 counts as a space; tabs and every other byte are ordinary text.
#pragma once

#include <cstddef>
#include <string_view>

namespace tallow::strutil {

// `s` without the spaces at its start and its end: a view into `s`, empty when `s`
// holds nothing but spaces.
std::string_view trim_ends(std::string_view s) noexcept;

// Writes `text` with every run of spaces reduced to one into `out` (room for text.size()
// bytes) and returns how many bytes that is, never more than text.size(). `out` may be
// text.data() itself: the collapse then happens in place.
std::size_t collapse_spaces(std::string_view text, char *out) noexcept;

}  // namespace tallow::strutil
