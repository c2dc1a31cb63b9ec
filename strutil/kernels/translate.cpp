#include "strutil/kernels/translate.h"

#include <bit>
#include <cstring>

#include "strutil/kernels/char_set.h"
#include "strutil/kernels/vector_support.h"

namespace tallow::strutil {
namespace {

// Up to this many changing rows, 16 or 32 bytes looked up per row by a byte shuffle beat
// a table read per byte.
constexpr int kVectorRows = 8;

// The table read per byte.
void translate_by_table(const std::uint8_t *src, std::size_t n, const std::uint8_t *to, char *out) noexcept {
    for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<char>(to[src[i]]);
}

#ifdef TALLOW_STRUTIL_X86

// 32 bytes at a time: for each changing row of the map, the bytes whose high nibble
// names that row take the row's entry for their low nibble (one shuffle, one
// comparison); the other bytes stay. Every lookup reads the untouched input.
__attribute__((target("avx2"))) std::size_t translate_rows_avx2(const std::uint8_t *src, std::size_t n,
                                                                const ByteMap &map, char *out) noexcept {
    __m256i table[16], row_of[16];
    int rows = 0;
    for (int h = 0; h < 16; ++h) {
        if ((changed_rows(map) >> h & 1) == 0) continue;
        table[rows] = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i *>(map.to + 16 * h)));
        row_of[rows++] = _mm256_set1_epi8(static_cast<char>(h));
    }
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    std::size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(src + i));
        __m256i low = _mm256_and_si256(x, nibble), high = _mm256_and_si256(_mm256_srli_epi16(x, 4), nibble);
        __m256i looked_up = _mm256_setzero_si256(), in_rows = _mm256_setzero_si256();
        for (int k = 0; k < rows; ++k) {
            __m256i in_row = _mm256_cmpeq_epi8(high, row_of[k]);
            looked_up = _mm256_or_si256(looked_up, _mm256_and_si256(in_row, _mm256_shuffle_epi8(table[k], low)));
            in_rows = _mm256_or_si256(in_rows, in_row);
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + i), _mm256_or_si256(looked_up, _mm256_andnot_si256(in_rows, x)));
    }
    return i;
}

// The same 16 bytes at a time.
__attribute__((target("ssse3"))) std::size_t translate_rows_ssse3(const std::uint8_t *src, std::size_t n,
                                                                  const ByteMap &map, char *out) noexcept {
    __m128i table[16], row_of[16];
    int rows = 0;
    for (int h = 0; h < 16; ++h) {
        if ((changed_rows(map) >> h & 1) == 0) continue;
        table[rows] = _mm_loadu_si128(reinterpret_cast<const __m128i *>(map.to + 16 * h));
        row_of[rows++] = _mm_set1_epi8(static_cast<char>(h));
    }
    const __m128i nibble = _mm_set1_epi8(0x0F);
    std::size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src + i));
        __m128i low = _mm_and_si128(x, nibble), high = _mm_and_si128(_mm_srli_epi16(x, 4), nibble);
        __m128i looked_up = _mm_setzero_si128(), in_rows = _mm_setzero_si128();
        for (int k = 0; k < rows; ++k) {
            __m128i in_row = _mm_cmpeq_epi8(high, row_of[k]);
            looked_up = _mm_or_si128(looked_up, _mm_and_si128(in_row, _mm_shuffle_epi8(table[k], low)));
            in_rows = _mm_or_si128(in_rows, in_row);
        }
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i), _mm_or_si128(looked_up, _mm_andnot_si128(in_rows, x)));
    }
    return i;
}

#endif

// The translation of a short text, with no table: each byte is looked up by a scan of
// `from`. `out` may be s.data() itself: each byte is read before its place is written.
void translate_by_scan(std::string_view s, std::string_view from, std::string_view to, char *out) noexcept {
    for (std::size_t i = 0; i < s.size(); ++i) {
        std::size_t p = char_set_pos(static_cast<std::uint8_t>(s[i]), from);
        out[i] = p != 0 ? to[p - 1] : s[i];
    }
}

}  // namespace

ByteMap make_byte_map(std::string_view from, std::string_view to) noexcept {
    ByteMap map{};
    for (std::size_t c = 0; c < 256; ++c) map.to[c] = static_cast<std::uint8_t>(c);
    bool seen[256] = {};
    for (std::size_t i = 0; i < from.size(); ++i) {
        auto f = static_cast<std::uint8_t>(from[i]);
        if (seen[f]) continue;  // a later occurrence never chooses
        seen[f] = true;
        map.to[f] = static_cast<std::uint8_t>(to[i]);
        if (map.to[f] != f) map.rows[f >> 7] = static_cast<std::uint8_t>(map.rows[f >> 7] | 1u << ((f >> 4) & 7));
    }
    return map;
}

void translate_bytes(std::string_view s, const ByteMap &map, char *out) noexcept {
    const auto *src = reinterpret_cast<const std::uint8_t *>(s.data());
    std::uint16_t rows = changed_rows(map);
    if (rows == 0) {
        // An empty string may come with no bytes and no room: memmove must not see null.
        if (!s.empty() && out != s.data()) std::memmove(out, s.data(), s.size());
        return;
    }
    std::size_t done = 0;
#ifdef TALLOW_STRUTIL_X86
    if (std::popcount(rows) <= kVectorRows) {
        if (s.size() >= 32 && has_avx2()) done = translate_rows_avx2(src, s.size(), map, out);
        else if (s.size() >= 16 && has_ssse3()) done = translate_rows_ssse3(src, s.size(), map, out);
    }
#endif
    translate_by_table(src + done, s.size() - done, map.to, out + done);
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
