/*
 * Case-free counterpart of nth_occurrence, which find_field uses with n = 1 for its contains
 * match; it compares byte by byte instead of going through scan().
 */
#include "fields/kernels/occurrence_scan_nocase.h"

namespace tallow::fields {
namespace {

std::uint8_t folded(char c) noexcept { return fold_ascii(static_cast<std::uint8_t>(c)); }

// Whether the `len` bytes at `a` and `b` are equal once folded.
bool equal_folded(const char *a, const char *b, std::size_t len) noexcept {
    for (std::size_t i = 0; i < len; ++i)
        if (folded(a[i]) != folded(b[i])) return false;
    return true;
}

}  // namespace

std::size_t nth_occurrence_nocase(std::string_view text, std::string_view pattern, long n) noexcept {
    if (n < 1 || text.empty()) return npos;
    if (pattern.empty()) return 0;
    const std::uint8_t first = folded(pattern[0]);
    std::size_t at = 0;
    // `at` moves by the pattern's size only when that many bytes remain, so it never passes the
    // end and the subtraction cannot wrap. For "ab" in "xABab" with n = 2, it matches at 1, then
    // returns 3.
    while (text.size() - at >= pattern.size()) {
        if (folded(text[at]) == first && equal_folded(text.data() + at + 1, pattern.data() + 1, pattern.size() - 1)) {
            if (--n == 0) return at;
            at += pattern.size();  // occurrences never overlap
        } else {
            ++at;
        }
    }
    return npos;
}

}  // namespace tallow::fields
