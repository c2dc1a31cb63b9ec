// UTF-8 text: validation, and stepping through the characters (code points) of text
// already found valid. Valid means well-formed as Unicode defines it: no overlong form,
// no surrogate (U+D800 to U+DFFF), nothing above U+10FFFF, no sequence cut short. ASCII
// bytes never occur inside a multi-byte character, so ASCII text is valid and each of
// its bytes is one character.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tallow::strutil {

inline constexpr std::size_t kValid = std::string_view::npos;

// What one pass over a text finds: the offset of the first byte of its first invalid
// sequence (kValid when there is none) and whether every byte is ASCII.
struct Utf8Check {
    std::size_t invalid = kValid;
    bool ascii = true;
};

// Checks `s`: 16 bytes at a time while they are ASCII, a character at a time after the
// first byte that is not.
Utf8Check check_utf8(std::string_view s) noexcept;

// True when every byte of `s` is below 0x80.
bool is_ascii(std::string_view s) noexcept;

// The offset of the first byte of `s` from `from` on that is not ASCII; s.size() when
// there is none.
std::size_t skip_ascii(std::string_view s, std::size_t from) noexcept;

// The length in bytes of the character whose first byte is `lead`, in valid text.
constexpr std::size_t char_length(std::uint8_t lead) noexcept {
    return lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}

// True for a continuation byte (10xxxxxx): one that does not begin a character.
constexpr bool is_continuation(std::uint8_t b) noexcept { return (b & 0xC0) == 0x80; }

// The code point of the character at `p` in valid text, and its length in bytes.
struct Decoded {
    char32_t code_point;
    std::size_t length;
};
Decoded decode_char(const char *p) noexcept;

// Writes the UTF-8 form of the valid code point `c` at `out` (room for 4 bytes) and
// returns its length, 1 to 4.
std::size_t encode_char(char32_t c, char *out) noexcept;

// The length in bytes of the UTF-8 form of the valid code point `c`.
constexpr std::size_t encoded_length(char32_t c) noexcept {
    return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
}

// The characters of valid text `s`: its bytes that begin one.
std::size_t count_chars(std::string_view s) noexcept;

// The byte offset of character `index` (from 0) of valid text `s`; s.size() when `s`
// holds `index` characters or fewer.
std::size_t char_offset(std::string_view s, std::size_t index) noexcept;

}  // namespace tallow::strutil
