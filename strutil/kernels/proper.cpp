/*
 * Sets the case of ASCII letters in one pass, with a single flag carrying whether the next letter
 * starts a word.
 */
#include "strutil/kernels/proper.h"

#include <cstdint>

namespace tallow::strutil {
namespace {

// The one bit in which the two cases of an ASCII letter differ: 'A' is 0x41, 'a' is 0x61.
constexpr std::uint8_t kCaseBit = 0x20;

// True for the eight bytes that end a word. Every other non-letter is neutral.
bool is_word_separator(std::uint8_t c) noexcept {
    switch (c) {
    case ' ': case '.': case ',': case ';': case '/': case '\t': case '\n': case '\r': return true;
    default: return false;
    }
}

}  // namespace

void proper_case(std::string_view s, char *out) noexcept {
    // Neutral bytes leave the flag as it is, so "don't" gives "Don't" and "3rd" gives "3Rd".
    bool word_start = true;
    for (std::size_t i = 0; i < s.size(); ++i) {
        auto c = static_cast<std::uint8_t>(s[i]);
        if (c >= 'a' && c <= 'z') {
            if (word_start) c = static_cast<std::uint8_t>(c - kCaseBit);
            word_start = false;
        } else if (c >= 'A' && c <= 'Z') {
            if (!word_start) c = static_cast<std::uint8_t>(c + kCaseBit);
            word_start = false;
        } else if (is_word_separator(c)) {
            word_start = true;
        }
        out[i] = static_cast<char>(c);
    }
}

}  // namespace tallow::strutil
