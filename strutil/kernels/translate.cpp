#include "strutil/kernels/translate.h"

#include <cstring>

#include "strutil/kernels/char_set.h"
#include "strutil/kernels/vector_support.h"

namespace tallow::strutil {
namespace {

// Up to this many changing pairs, comparing 16 bytes with each from-byte beats a table
// read per byte.
constexpr std::uint8_t kVectorPairs = 8;

// The table read per byte, eight bytes a round.
void translate_by_table(const std::uint8_t *src, std::size_t n, const std::uint8_t *to, char *out) noexcept {
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint8_t b[8];
        for (std::size_t k = 0; k < 8; ++k) b[k] = to[src[i + k]];
        for (std::size_t k = 0; k < 8; ++k) out[i + k] = static_cast<char>(b[k]);
    }
    for (; i < n; ++i) out[i] = static_cast<char>(to[src[i]]);
}

#ifdef TALLOW_STRUTIL_X86

// 16 bytes at a time for a few changing pairs: each byte equal to a from-byte takes the
// difference to its to-byte. The from-bytes are distinct, so at most one pair matches a
// byte, and every comparison is made on the untouched input.
void translate_pairs_sse2(const std::uint8_t *src, std::size_t n, const ByteMap &map, char *out) noexcept {
    __m128i from[kVectorPairs], change[kVectorPairs];
    for (std::uint8_t k = 0; k < map.pairs; ++k) {
        from[k] = _mm_set1_epi8(static_cast<char>(map.from_bytes[k]));
        change[k] = _mm_set1_epi8(static_cast<char>(map.from_bytes[k] ^ map.to_bytes[k]));
    }
    std::size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src + i));
        __m128i flips = _mm_setzero_si128();
        for (std::uint8_t k = 0; k < map.pairs; ++k)
            flips = _mm_or_si128(flips, _mm_and_si128(_mm_cmpeq_epi8(x, from[k]), change[k]));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i), _mm_xor_si128(x, flips));
    }
    translate_by_table(src + i, n - i, map.to, out + i);
}

#endif

}  // namespace

ByteMap make_byte_map(std::string_view from, std::string_view to) noexcept {
    ByteMap map{};
    for (std::size_t c = 0; c < 256; ++c) map.to[c] = static_cast<std::uint8_t>(c);
    bool seen[256] = {};
    std::size_t changes = 0;
    for (std::size_t i = 0; i < from.size(); ++i) {
        auto f = static_cast<std::uint8_t>(from[i]), t = static_cast<std::uint8_t>(to[i]);
        if (seen[f]) continue;  // a later occurrence never chooses
        seen[f] = true;
        map.to[f] = t;
        if (f == t) continue;
        if (changes < sizeof map.from_bytes) {
            map.from_bytes[changes] = f;
            map.to_bytes[changes] = t;
        }
        ++changes;
    }
    map.pairs = changes <= sizeof map.from_bytes ? static_cast<std::uint8_t>(changes) : kManyPairs;
    return map;
}

void translate_bytes(std::string_view s, const ByteMap &map, char *out) noexcept {
    const auto *src = reinterpret_cast<const std::uint8_t *>(s.data());
    if (map.pairs == 0) {
        if (out != s.data()) std::memmove(out, s.data(), s.size());
        return;
    }
#ifdef TALLOW_STRUTIL_X86
    if (map.pairs <= kVectorPairs) {
        translate_pairs_sse2(src, s.size(), map, out);
        return;
    }
#endif
    translate_by_table(src, s.size(), map.to, out);
}

void translate_by_scan(std::string_view s, std::string_view from, std::string_view to, char *out) noexcept {
    for (std::size_t i = 0; i < s.size(); ++i) {
        std::size_t p = char_set_pos(static_cast<std::uint8_t>(s[i]), from);
        out[i] = p != 0 ? to[p - 1] : s[i];
    }
}

void translate(std::string_view s, std::string_view from, std::string_view to, char *out) noexcept {
    if (s.size() < kCharSetTableLookups) {
        translate_by_scan(s, from, to, out);
        return;
    }
    ByteMap map = make_byte_map(from, to);
    translate_bytes(s, map, out);
}

}  // namespace tallow::strutil
