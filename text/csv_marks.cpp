// Choosing the CSV block scan, the portable one, and the scans of short texts.
#include "text/csv_marks.h"

#include <cstring>

#include "text/csv.h"

namespace tallow::text::detail {
namespace {

// The plain loop, for processors without a vector scan here.
void marks_portable(const char *p, std::size_t words, const char bytes[4], std::uint64_t *out) noexcept {
    for (std::size_t k = 0; k < words; ++k, p += 64) {
        std::uint64_t marks = 0;
        for (unsigned i = 0; i < 64; ++i) {
            const char c = p[i];
            // Bit i stands for byte i, so the lowest set bit is the earliest mark: "ab,c" with a
            // comma among the four sets bit 2.
            if (c == bytes[0] || c == bytes[1] || c == bytes[2] || c == bytes[3]) marks |= std::uint64_t{1} << i;
        }
        out[k] = marks;
    }
}

struct Chosen {
    MarksRun scan;
    const char *name;
};

const Chosen &chosen() noexcept {
    // A function-local static is initialized once, even when threads race to the first call. The
    // wider scan is asked first, and a null answer moves on to the next.
    static const Chosen c = [] {
        if (MarksRun s = marks_avx2()) return Chosen{s, "avx2"};
        if (MarksRun s = marks_sse2()) return Chosen{s, "sse2"};
        return Chosen{marks_portable, "portable"};
    }();
    return c;
}

}  // namespace

MarksRun marks() noexcept { return chosen().scan; }
const char *marks_name() noexcept { return chosen().name; }

std::uint64_t marks_of_tail(const char *p, std::size_t n, const char bytes[4]) noexcept {
    // Four bytes can rule out at most four candidates, so the loop stops at 'e' at the latest.
    char pad = 'a';
    while (pad == bytes[0] || pad == bytes[1] || pad == bytes[2] || pad == bytes[3]) ++pad;
    char block[64];
    std::memset(block, pad, sizeof block);
    // The block holds 64 bytes, so n must not exceed that. An empty text may come with a null
    // pointer, which memcpy must not be given even for zero bytes.
    if (n != 0) std::memcpy(block, p, n);
    std::uint64_t m = 0;
    marks()(block, 1, bytes, &m);
    return m;
}

std::size_t first_mark(const char *p, std::size_t n, const char bytes[4]) noexcept {
    if (n < 32) {  // short values, most of what a writer sees: byte by byte
        for (std::size_t i = 0; i < n; ++i)
            if (p[i] == bytes[0] || p[i] == bytes[1] || p[i] == bytes[2] || p[i] == bytes[3]) return i;
        return n;
    }
    const MarksRun scan = marks();
    std::size_t at = 0;
    // With n = 100, one whole block is scanned here and the remaining 36 bytes go through
    // marks_of_tail.
    for (; at + 64 <= n; at += 64) {
        std::uint64_t m = 0;
        scan(p + at, 1, bytes, &m);
        // The count of trailing zeros is undefined for 0, hence the test before it.
        if (m != 0) return at + static_cast<std::size_t>(__builtin_ctzll(m));
    }
    if (at == n) return n;
    std::uint64_t m = marks_of_tail(p + at, n - at, bytes);
    return m != 0 ? at + static_cast<std::size_t>(__builtin_ctzll(m)) : n;
}

}  // namespace tallow::text::detail

namespace tallow::text {
const char *csv_scan_name() noexcept { return detail::marks_name(); }
}  // namespace tallow::text
