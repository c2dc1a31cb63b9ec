// Choosing the CSV block scan, the portable one, and the scans of short texts.
#include "text/csv_marks.h"

#include <cstring>

#include "text/csv.h"

namespace tallow::text::detail {
namespace {

// The plain loop, for processors without a vector scan here.
std::uint64_t marks_portable(const char *p, const char bytes[4]) noexcept {
    std::uint64_t marks = 0;
    for (unsigned i = 0; i < 64; ++i) {
        const char c = p[i];
        if (c == bytes[0] || c == bytes[1] || c == bytes[2] || c == bytes[3]) marks |= std::uint64_t{1} << i;
    }
    return marks;
}

struct Chosen {
    Marks64 scan;
    const char *name;
};

const Chosen &chosen() noexcept {
    static const Chosen c = [] {
        if (Marks64 s = marks64_avx2()) return Chosen{s, "avx2"};
        if (Marks64 s = marks64_sse2()) return Chosen{s, "sse2"};
        return Chosen{marks_portable, "portable"};
    }();
    return c;
}

}  // namespace

Marks64 marks64() noexcept { return chosen().scan; }
const char *marks64_name() noexcept { return chosen().name; }

std::uint64_t marks_of_tail(const char *p, std::size_t n, const char bytes[4]) noexcept {
    char pad = 'a';
    while (pad == bytes[0] || pad == bytes[1] || pad == bytes[2] || pad == bytes[3]) ++pad;
    char block[64];
    std::memset(block, pad, sizeof block);
    if (n != 0) std::memcpy(block, p, n);
    return marks64()(block, bytes);
}

std::size_t first_mark(const char *p, std::size_t n, const char bytes[4]) noexcept {
    const Marks64 scan = marks64();
    std::size_t at = 0;
    for (; at + 64 <= n; at += 64)
        if (std::uint64_t m = scan(p + at, bytes); m != 0) return at + static_cast<std::size_t>(__builtin_ctzll(m));
    if (at == n) return n;
    std::uint64_t m = marks_of_tail(p + at, n - at, bytes);
    return m != 0 ? at + static_cast<std::size_t>(__builtin_ctzll(m)) : n;
}

}  // namespace tallow::text::detail

namespace tallow::text {
const char *csv_scan_name() noexcept { return detail::marks64_name(); }
}  // namespace tallow::text
