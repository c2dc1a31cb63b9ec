/*
 * Tries each start offset from the left, comparing the folded first byte before the rest of the
 * pattern, and counts matches down until the n-th one is reached.
 */
#include "fields/find_occurrence_nocase.h"

namespace tallow {
namespace {

// Whether the `len` bytes at `a` and `b` are equal once folded.
bool equal_folded(const std::uint8_t *a, const std::uint8_t *b, std::uint16_t len) noexcept {
    for (std::uint16_t i = 0; i < len; ++i)
        if (fold_ascii(a[i]) != fold_ascii(b[i])) return false;
    return true;
}

}  // namespace

const std::uint8_t *find_occurrence_nocase(const std::uint8_t *text, std::uint16_t text_len,
                                           const std::uint8_t *pattern, std::uint16_t pattern_len,
                                           std::int16_t n) noexcept {
    if (n < 1 || text_len == 0) return nullptr;
    // Must come before pattern[0] is read, since an empty pattern has no first byte.
    if (pattern_len == 0) return text;
    const std::uint8_t first = fold_ascii(pattern[0]);
    const std::uint8_t *end = text + text_len;
    const std::uint8_t *at = text;
    // Enough bytes remain for a whole pattern, so no comparison reads past the text. For "aa" in
    // "AaAaA" with n = 2, the match at 0 moves on to 2, which is returned.
    while (end - at >= pattern_len) {
        if (fold_ascii(*at) == first && equal_folded(at + 1, pattern + 1, static_cast<std::uint16_t>(pattern_len - 1))) {
            if (--n == 0) return at;
            at += pattern_len;  // occurrences never overlap
        } else {
            ++at;
        }
    }
    return nullptr;
}

}  // namespace tallow
