// Proper case on UTF-8 characters: the first letter of each word in title case and every
// other letter in lower case, by Unicode's simple case mappings; letters and spaces are
// known by Unicode's general categories (through utf8proc). On ASCII it is exactly the
// byte rule of proper_case.
#pragma once

#include <cstddef>
#include <string_view>

namespace tallow::strutil {

// Room that utf8_proper_case needs for a text of `len` bytes: a simple case mapping
// lengthens a 2- or 3-byte character by one byte at most, and never an ASCII or a
// 4-byte one.
constexpr std::size_t utf8_proper_room(std::size_t len) noexcept { return len + len / 2; }

// Writes valid UTF-8 `s` in proper case into `out` (room for utf8_proper_room(s.size())
// bytes, not overlapping `s`) and returns the length written. A letter (Lu, Ll, Lt, Lm,
// Lo) is put in title case when no letter has come since the start or the last word
// separator, and in lower case otherwise. The separators are the eight ASCII ones of
// proper_case (space, full stop, comma, semicolon, slash, tab, line feed, carriage
// return) and every character of Unicode's separator categories (Zs, Zl, Zp: no-break
// space, ideographic space, line and paragraph separators). Every other character
// (digits, marks, punctuation, symbols) is copied and leaves the word as it is, so a
// combining accent stays with its letter.
std::size_t utf8_proper_case(std::string_view s, char *out) noexcept;

}  // namespace tallow::strutil
