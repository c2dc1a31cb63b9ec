#include "fields/kernels/line_fields.h"

#include "platform/cpu_features.h"

#include <cstdint>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define TALLOW_LINE_FIELDS_X86 1
#include <immintrin.h>
#endif

namespace tallow::fields {
namespace {

constexpr std::size_t kBlock = 64;
// Runs are taken in pieces of this many bytes, whose masks fit on the stack.
constexpr std::size_t kPiece = 16384;

// The masks of one piece: bit i of word w for byte 64 w + i, newlines and delimiters.
struct Masks {
    std::uint64_t newline[kPiece / kBlock];
    std::uint64_t delimiter[kPiece / kBlock];
};

// The masks of `n` bytes at p (n <= kPiece), byte by byte.
void masks_plain(const char *p, std::size_t n, char d, Masks &m) noexcept {
    for (std::size_t w = 0; w * kBlock < n; ++w) {
        std::uint64_t nl = 0, dm = 0;
        std::size_t end = n - w * kBlock < kBlock ? n - w * kBlock : kBlock;
        for (std::size_t i = 0; i < end; ++i) {
            char c = p[w * kBlock + i];
            nl |= std::uint64_t{c == '\n'} << i;
            dm |= std::uint64_t{c == d} << i;
        }
        m.newline[w] = nl;
        m.delimiter[w] = dm;
    }
}

#ifdef TALLOW_LINE_FIELDS_X86
__attribute__((target("avx2"))) std::uint64_t equal_mask_avx2(const char *p, __m256i c) noexcept {
    __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
    __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + 32));
    auto lo = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(a, c)));
    auto hi = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(b, c)));
    return lo | std::uint64_t{hi} << 32;
}

// The masks of `n` bytes at p by 64-byte blocks; a last part block byte by byte.
__attribute__((target("avx2"))) void masks_avx2(const char *p, std::size_t n, char d, Masks &m) noexcept {
    const __m256i nl = _mm256_set1_epi8('\n'), dl = _mm256_set1_epi8(d);
    std::size_t w = 0;
    for (; (w + 1) * kBlock <= n; ++w) {
        m.newline[w] = equal_mask_avx2(p + w * kBlock, nl);
        m.delimiter[w] = equal_mask_avx2(p + w * kBlock, dl);
    }
    if (w * kBlock < n) {
        Masks tail;
        masks_plain(p + w * kBlock, n - w * kBlock, d, tail);
        m.newline[w] = tail.newline[0];
        m.delimiter[w] = tail.delimiter[0];
    }
}

bool has_avx2() noexcept {
    return platform::cpu_has_avx2();
}
#endif

// Where a line's field stands while its bytes are walked.
struct LineState {
    long seen = 0;            // delimiters met in the line
    std::size_t start = 0;    // the field's first byte, once seen >= field_no - 1
    std::size_t end = 0;      // its end, once seen >= field_no
};

// Copies p[from, to) to out; returns the end. Short fields by one 16-byte move, which
// the slack past the output's end and past the run's bytes (checked) allow.
char *put(const char *p, std::size_t from, std::size_t to, std::size_t size, char *out) noexcept {
    std::size_t len = to - from;
    if (len <= 16 && from + 16 <= size) std::memcpy(out, p + from, 16);
    else std::memcpy(out, p + from, len);
    return out + len;
}

}  // namespace

std::size_t line_fields(std::string_view run, char d, long n, char *out) noexcept {
    const char *p = run.data();
    const std::size_t size = run.size();
    char *o = out;
    LineState line;
    if (n < 1) {  // no such field: every line's is empty
        for (std::size_t i = 0; i < size; ++i)
            if (p[i] == '\n') *o++ = '\n';
        return static_cast<std::size_t>(o - out);
    }
    Masks m;
    for (std::size_t base = 0; base < size; base += kPiece) {
        const std::size_t piece = size - base < kPiece ? size - base : kPiece;
#ifdef TALLOW_LINE_FIELDS_X86
        if (has_avx2()) masks_avx2(p + base, piece, d, m);
        else masks_plain(p + base, piece, d, m);
#else
        masks_plain(p + base, piece, d, m);
#endif
        for (std::size_t w = 0; w * kBlock < piece; ++w) {
            const std::uint64_t nl = m.newline[w], dm = m.delimiter[w];
            const std::size_t at = base + w * kBlock;
            std::uint64_t bits = nl | dm;
            for (;;) {
                if (line.seen >= n) {
                    // the field is found: the delimiters before the line's end do not matter
                    std::uint64_t rest = bits & nl;
                    bits &= rest == 0 ? 0 : ~((rest & (0 - rest)) - 1);
                }
                if (bits == 0) break;
                const auto b = static_cast<unsigned>(__builtin_ctzll(bits));
                bits &= bits - 1;
                const std::size_t pos = at + b;
                if ((nl >> b) & 1) {
                    if (line.seen >= n - 1) o = put(p, line.start, line.seen >= n ? line.end : pos, size, o);
                    *o++ = '\n';
                    line = LineState{0, pos + 1, 0};
                } else if (++line.seen == n - 1) {
                    line.start = pos + 1;
                } else if (line.seen == n) {
                    line.end = pos;
                }
            }
        }
    }
    // a last line without its '\n'
    if (size > 0 && p[size - 1] != '\n' && line.seen >= n - 1)
        o = put(p, line.start, line.seen >= n ? line.end : size, size, o);
    return static_cast<std::size_t>(o - out);
}

}  // namespace tallow::fields
