// Translation on UTF-8 characters: each character found in a from-set replaced by the
// character at the same position of a to-set, the first occurrence in the from-set
// choosing. As with bytes, every character is looked up in the untouched text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tallow::strutil {

// A pair of valid UTF-8 sets of one length in characters, indexed once: for each ASCII
// character its replacement (offset and length in `to`, length 0 for none), and which
// bytes begin a from-member of more than one byte. Views both sets: they must outlive it.
struct Utf8CharMap {
    std::uint16_t ascii_at[128];
    std::uint8_t ascii_len[128];
    std::uint64_t leads[2];  // bytes 0xC0 to 0xFF, bit (b - 0xC0)
    std::string_view from;
    std::string_view to;
    std::size_t widest;  // bytes of the longest character of `to`; 1 when it is empty
};

// The index of `from` and `to`: valid UTF-8 of one length in characters, each at most
// 65535 bytes.
Utf8CharMap make_utf8_char_map(std::string_view from, std::string_view to) noexcept;

// Room for the translation of a text of `len` bytes: a character of L bytes becomes
// itself or a to-character, at most L x widest bytes.
constexpr std::size_t utf8_translate_room(std::size_t len, const Utf8CharMap &map) noexcept {
    return len * map.widest;
}

// Writes valid UTF-8 `s` translated by `map` into `out` (room for
// utf8_translate_room(s.size(), map) bytes, not overlapping `s`); returns the length.
std::size_t utf8_translate(std::string_view s, const Utf8CharMap &map, char *out) noexcept;

}  // namespace tallow::strutil
