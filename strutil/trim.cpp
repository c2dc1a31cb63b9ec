// US_TRIM: spaces removed at both ends and every run of spaces inside reduced to one.
// Only the byte 0x20 counts as a space; tabs and every other byte are ordinary text.
#include <cstdint>

#include "host/host_strings.h"
#include "strutil/temporary.h"
#include "tallow11/tallow11.h"

using namespace tallow;

namespace {

constexpr std::uint8_t kSpace = 0x20;

// Collapses every run of spaces in the `len` bytes at `p` to one space, in place.
// Returns the length of the collapsed text.
std::uint16_t collapse_spaces(std::uint8_t *p, std::uint16_t len) noexcept {
    std::uint16_t out = 0;
    bool after_space = false;
    for (std::uint16_t i = 0; i < len; ++i) {
        std::uint8_t c = p[i];
        if (c == kSpace && after_space) continue;
        after_space = c == kSpace;
        p[out++] = c;
    }
    return out;
}

}  // namespace

// A temporary holding `s` trimmed and collapsed; the null handle when `s` is empty or
// holds only spaces, or when the host cannot make a temporary. The text is built in a
// first temporary, which is returned itself when nothing inside was collapsed; otherwise
// it is copied into a second of the final length and ended.
HostString US_TRIM(HostString s) {
    HostBytes src = host_bytes(s);
    if (src.len == 0) return 0;
    const std::uint8_t *first = src.data;
    std::uint16_t n = src.len;
    while (n > 0 && *first == kSpace) ++first, --n;
    while (n > 0 && first[n - 1] == kSpace) --n;

    HostString t1 = host_str_temp(first, n);
    std::uint8_t *text = host_str_ptr(t1);
    std::uint16_t len = host_str_len(t1);
    std::uint16_t m = collapse_spaces(text, len);
    if (m == len) return t1;

    HostString result = host_str_temp(text, m);
    end_temporary(t1);
    return result;
}
