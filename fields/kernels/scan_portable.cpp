// The portable occurrence scan, for processors without a compare-and-mask scan here:
// memchr to the next place of the pattern's first byte, then a comparison of the rest.
#include <cstring>

#include "fields/kernels/limits.h"
#include "fields/kernels/scan_variants.h"

namespace tallow::fields {
namespace {

// Offset of the first occurrence at or after `from`, or npos.
std::size_t find_from(const char *text, std::size_t n, const char *pat, std::size_t m, std::size_t from) noexcept {
    while (from + m <= n) {
        const void *at = std::memchr(text + from, pat[0], n - m + 1 - from);
        if (at == nullptr) return npos;
        from = static_cast<std::size_t>(static_cast<const char *>(at) - text);
        if (m == 1 || std::memcmp(text + from + 1, pat + 1, m - 1) == 0) return from;
        ++from;
    }
    return npos;
}

std::size_t find(const char *text, std::size_t n, const char *pat, std::size_t m) noexcept {
    return find_from(text, n, pat, m, 0);
}

std::size_t nth(const char *text, std::size_t n, const char *pat, std::size_t m, std::size_t k) noexcept {
    for (std::size_t at = find_from(text, n, pat, m, 0); at != npos; at = find_from(text, n, pat, m, at + m))
        if (--k == 0) return at;
    return npos;
}

std::size_t count(const char *text, std::size_t n, const char *pat, std::size_t m) noexcept {
    std::size_t count = 0;
    if (m == 1) {
        // A loop the compiler can turn into vector compares of its own.
        for (std::size_t at = 0; at < n; ++at) count += text[at] == pat[0] ? 1 : 0;
        return count;
    }
    for (std::size_t at = find_from(text, n, pat, m, 0); at != npos; at = find_from(text, n, pat, m, at + m)) ++count;
    return count;
}

void replace(const char *text, std::size_t n, const char *pat, std::size_t m, const char *with, std::size_t w,
             char *out) noexcept {
    std::size_t from = 0;
    for (std::size_t at = find_from(text, n, pat, m, 0); at != npos; at = find_from(text, n, pat, m, from)) {
        if (at != from) std::memcpy(out, text + from, at - from);
        out += at - from;
        if (w != 0) std::memcpy(out, with, w);
        out += w;
        from = at + m;
    }
    if (n != from) std::memcpy(out, text + from, n - from);
}

FieldSpan field(const char *text, std::size_t n, const char *pat, std::size_t m, std::size_t k) noexcept {
    std::size_t start = 0;
    if (k > 1) {
        std::size_t before = nth(text, n, pat, m, k - 1);
        if (before == npos) return {npos, npos};
        start = before + m;
    }
    std::size_t stop = find_from(text, n, pat, m, start);
    return {start, stop == npos ? n : stop};
}

constexpr ScanVariant kPortable = {"portable", find, count, nth, replace, field};

}  // namespace

const ScanVariant &portable_scan() noexcept { return kPortable; }

}  // namespace tallow::fields
