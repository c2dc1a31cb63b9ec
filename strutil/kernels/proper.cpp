#include "strutil/kernels/proper.h"

#include <cstdint>

#include "strutil/kernels/vector_support.h"

namespace tallow::strutil {
namespace {

// The one bit in which the two cases of an ASCII letter differ: 'A' is 0x41, 'a' is 0x61.
constexpr std::uint8_t kCaseBit = 0x20;

// True for the eight bytes that end a word. Every other non-letter is neutral.
bool is_word_separator(std::uint8_t c) noexcept {
    switch (c) {
    case ' ': case '.': case ',': case ';': case '/': case '\t': case '\n': case '\r': return true;
    default: return false;
    }
}

// The plain loop over s[from, size), starting with `word_start`; the reference the
// vector path is checked against.
void proper_bytes(std::string_view s, std::size_t from, bool word_start, char *out) noexcept {
    for (std::size_t i = from; i < s.size(); ++i) {
        auto c = static_cast<std::uint8_t>(s[i]);
        if (c >= 'a' && c <= 'z') {
            if (word_start) c = static_cast<std::uint8_t>(c - kCaseBit);
            word_start = false;
        } else if (c >= 'A' && c <= 'Z') {
            if (!word_start) c = static_cast<std::uint8_t>(c + kCaseBit);
            word_start = false;
        } else if (is_word_separator(c)) {
            word_start = true;
        }
        out[i] = static_cast<char>(c);
    }
}

// Whether a word starts before each byte of a block of 64, from the block's letters
// (which end a word start) and separators (which begin one): bit i is the state before
// byte i. A byte that is neither keeps the state, so each run of such bytes takes the
// state of the letter or separator before it; adding a bit just after each letter to the
// mask of neutral bytes clears, by its carry, exactly the neutral run that follows it.
// *carry is the state before the block and becomes the state after it.
std::uint64_t word_starts(std::uint64_t letters, std::uint64_t separators, bool *carry) noexcept {
    std::uint64_t neutral = ~(letters | separators);
    std::uint64_t after_letter = (letters << 1) | (*carry ? 0 : 1);  // a letter before the block when the state is 0
    std::uint64_t cleared = ((neutral + after_letter) ^ neutral) & neutral;
    std::uint64_t state_after = separators | (neutral & ~cleared);  // the state after each byte
    std::uint64_t before = (state_after << 1) | (*carry ? 1 : 0);
    *carry = (state_after >> 63) != 0;
    return before;
}

#ifdef TALLOW_STRUTIL_X86
// Bytes from a to a + 25 in v, as a mask.
__attribute__((target("avx2"))) std::uint32_t in_range_avx2(__m256i v, char a) noexcept {
    __m256i shifted = _mm256_add_epi8(v, _mm256_set1_epi8(static_cast<char>(0x80 - a)));
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpgt_epi8(_mm256_set1_epi8(-128 + 26), shifted)));
}

// The word separators in v, as a mask: a byte whose low-nibble class and high-nibble
// class meet. Classes: high nibble 0 (tab, line feed, carriage return), 2 (space, comma,
// full stop, slash), 3 (semicolon).
__attribute__((target("avx2"))) std::uint32_t separators_avx2(__m256i v) noexcept {
    const __m256i by_low = _mm256_setr_epi8(2, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 4, 2, 1, 2, 2,  //
                                            2, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 4, 2, 1, 2, 2);
    const __m256i by_high = _mm256_setr_epi8(1, 0, 2, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  //
                                             1, 0, 2, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    __m256i low = _mm256_shuffle_epi8(by_low, _mm256_and_si256(v, nibble));
    __m256i high = _mm256_shuffle_epi8(by_high, _mm256_and_si256(_mm256_srli_epi16(v, 4), nibble));
    __m256i none = _mm256_cmpeq_epi8(_mm256_and_si256(low, high), _mm256_setzero_si256());
    return ~static_cast<std::uint32_t>(_mm256_movemask_epi8(none));
}

// A 32-bit mask as 32 bytes, 0xFF where its bit is set.
__attribute__((target("avx2"))) __m256i bytes_of_mask_avx2(std::uint32_t m) noexcept {
    const __m256i spread = _mm256_setr_epi64x(0, 0x0101010101010101, 0x0202020202020202, 0x0303030303030303);
    const __m256i bits = _mm256_set1_epi64x(static_cast<long long>(0x8040201008040201ULL));
    __m256i v = _mm256_shuffle_epi8(_mm256_set1_epi32(static_cast<int>(m)), spread);
    return _mm256_cmpeq_epi8(_mm256_and_si256(v, bits), bits);
}

// Proper case over whole blocks of 64 bytes; returns the bytes done and leaves in
// *word_start the state after them.
__attribute__((target("avx2"))) std::size_t proper_blocks_avx2(const char *src, std::size_t n, char *out,
                                                               bool *word_start) noexcept {
    const __m256i case_bit = _mm256_set1_epi8(static_cast<char>(kCaseBit));
    std::size_t i = 0;
    for (; i + 64 <= n; i += 64) {
        __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(src + i));
        __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(src + i + 32));
        std::uint64_t lower = in_range_avx2(a, 'a') | std::uint64_t{in_range_avx2(b, 'a')} << 32;
        std::uint64_t upper = in_range_avx2(a, 'A') | std::uint64_t{in_range_avx2(b, 'A')} << 32;
        std::uint64_t seps = separators_avx2(a) | std::uint64_t{separators_avx2(b)} << 32;
        std::uint64_t starts = word_starts(lower | upper, seps, word_start);
        std::uint64_t flip = (lower & starts) | (upper & ~starts);  // the letters whose case changes
        __m256i fa = _mm256_and_si256(bytes_of_mask_avx2(static_cast<std::uint32_t>(flip)), case_bit);
        __m256i fb = _mm256_and_si256(bytes_of_mask_avx2(static_cast<std::uint32_t>(flip >> 32)), case_bit);
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + i), _mm256_xor_si256(a, fa));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + i + 32), _mm256_xor_si256(b, fb));
    }
    return i;
}
#endif

}  // namespace

void proper_case(std::string_view s, char *out) noexcept {
    bool word_start = true;
    std::size_t done = 0;
#ifdef TALLOW_STRUTIL_X86
    if (s.size() >= 64 && has_avx2()) done = proper_blocks_avx2(s.data(), s.size(), out, &word_start);
#endif
    proper_bytes(s, done, word_start, out);
}

void proper_case_plain(std::string_view s, char *out) noexcept { proper_bytes(s, 0, true, out); }

}  // namespace tallow::strutil
