#include "fields/find_occurrence.h"

#include <cstring>

namespace tallow {

const std::uint8_t *find_occurrence(const std::uint8_t *text, std::uint16_t text_len,
                                    const std::uint8_t *pattern, std::uint16_t pattern_len,
                                    std::int16_t n) noexcept {
    if (n < 1 || text_len == 0) return nullptr;
    if (pattern_len == 0) return text;
    const std::uint8_t *end = text + text_len;
    for (const std::uint8_t *at = text; end - at >= pattern_len; at += pattern_len) {
        // memmem gives the leftmost occurrence in what remains; skipping past it keeps
        // occurrences from overlapping. A one-byte pattern, the usual delimiter, goes
        // straight to memchr, which halves the cost on lines of short fields.
        auto rest = static_cast<std::size_t>(end - at);
        at = static_cast<const std::uint8_t *>(pattern_len == 1 ? std::memchr(at, pattern[0], rest)
                                                                : memmem(at, rest, pattern, pattern_len));
        if (at == nullptr) return nullptr;
        if (--n == 0) return at;
    }
    return nullptr;
}

}  // namespace tallow
