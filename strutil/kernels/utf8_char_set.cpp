/*
 * Indexes a character set as two bitmaps and filters valid UTF-8 text against it one whole
 * character at a time.
 */
#include "strutil/kernels/utf8_char_set.h"

#include <cstring>

#include "strutil/kernels/utf8_text.h"

namespace tallow::strutil {

Utf8CharSet make_utf8_char_set(std::string_view set) noexcept {
    Utf8CharSet index{{0, 0}, {0, 0}, set};
    for (char ch : set) {
        auto b = static_cast<std::uint8_t>(ch);
        if (b < 0x80) {
            index.ascii[b >> 6] |= std::uint64_t{1} << (b & 63);
        } else if (b >= 0xC0) {
            // Byte 0xC3 sets bit 3 of leads[0]; continuation bytes, 0x80 to 0xBF, match neither
            // branch and are skipped.
            unsigned bit = b - 0xC0u;
            index.leads[bit >> 6] |= std::uint64_t{1} << (bit & 63);
        }
    }
    return index;
}

std::size_t utf8_filter(std::string_view s, const Utf8CharSet &set, bool keep, char *out) noexcept {
    std::size_t w = 0;
    for (std::size_t i = 0; i < s.size();) {
        std::size_t len = char_length(static_cast<std::uint8_t>(s[i]));
        if (utf8_set_has(set, s.data() + i, len) == keep) {
            // In place, source and destination can overlap, since w trails i once a character is
            // dropped.
            std::memmove(out + w, s.data() + i, len);
            w += len;
        }
        i += len;
    }
    return w;
}

}  // namespace tallow::strutil
