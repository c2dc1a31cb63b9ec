// US_PROPER: proper case, the first letter of each word upper case and every other
// letter lower case. Only A to Z and a to z change; no locale is consulted.
#include <algorithm>
#include <cstdint>

#include "host/host_strings.h"
#include "strutil/temporary.h"
#include "tallow11/tallow11.h"

using namespace tallow;

namespace {

constexpr std::uint8_t kCaseBit = 0x20;

// True for the eight bytes that end a word: space, full stop, comma, semicolon, slash,
// tab, line feed and carriage return. Every other non-letter is neutral.
bool is_word_separator(std::uint8_t c) noexcept {
    switch (c) {
    case ' ': case '.': case ',': case ';': case '/': case '\t': case '\n': case '\r': return true;
    default: return false;
    }
}

// Puts the `len` bytes at `p` into proper case in place. A letter is raised when no
// letter has come since the start or the last separator, and lowered otherwise.
void proper_case(std::uint8_t *p, std::uint16_t len) noexcept {
    bool word_start = true;
    for (std::uint16_t i = 0; i < len; ++i) {
        std::uint8_t c = p[i];
        if (c >= 'a' && c <= 'z') {
            if (word_start) p[i] = static_cast<std::uint8_t>(c - kCaseBit);
            word_start = false;
        } else if (c >= 'A' && c <= 'Z') {
            if (!word_start) p[i] = static_cast<std::uint8_t>(c + kCaseBit);
            word_start = false;
        } else if (is_word_separator(c)) {
            word_start = true;
        }
    }
}

}  // namespace

// A temporary of the length of `s` holding it in proper case; the null handle when `s`
// is empty or the host cannot make the temporary.
HostString US_PROPER(HostString s) {
    Temporary t = make_temporary(host_str_len(s));
    if (t.handle == 0) return 0;
    HostBytes src = host_bytes(s);
    std::uint16_t n = std::min(src.len, t.len);
    std::copy_n(src.data, n, t.data);
    proper_case(t.data, n);
    return t.handle;
}
