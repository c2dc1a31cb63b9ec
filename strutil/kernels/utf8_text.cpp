#include "strutil/kernels/utf8_text.h"

#include "strutil/kernels/vector_support.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tallow::strutil {
namespace {

#ifdef TALLOW_STRUTIL_X86
// The offset of the first 32-byte block from `i` on that holds a byte that is not ASCII
// (n, or the last offset with fewer than 32 bytes left, when none does): 128 bytes a step.
__attribute__((target("avx2"))) std::size_t skip_ascii_avx2(const char *p, std::size_t n, std::size_t i) noexcept {
    for (; i + 128 <= n; i += 128) {
        const auto *b = reinterpret_cast<const __m256i *>(p + i);
        __m256i any = _mm256_or_si256(_mm256_or_si256(_mm256_loadu_si256(b), _mm256_loadu_si256(b + 1)),
                                      _mm256_or_si256(_mm256_loadu_si256(b + 2), _mm256_loadu_si256(b + 3)));
        if (_mm256_movemask_epi8(any) != 0) break;
    }
    for (; i + 32 <= n; i += 32)
        if (_mm256_movemask_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + i))) != 0) break;

    return i;
}
#endif

// The length of the well-formed sequence at offset `i` of `s`, whose first byte is not
// ASCII; 0 when the sequence there is not well-formed (Unicode's table of well-formed
// byte sequences: the second byte's range depends on the first, to refuse overlong forms,
// surrogates and code points above U+10FFFF).
std::size_t sequence_length(std::string_view s, std::size_t i) noexcept {
    auto at = [&](std::size_t k) { return i + k < s.size() ? static_cast<std::uint8_t>(s[i + k]) : std::uint8_t{0}; };
    std::uint8_t lead = at(0);
    std::size_t len;
    std::uint8_t low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        len = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        len = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        len = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    std::uint8_t second = at(1);
    if (second < low || second > high) return 0;
    for (std::size_t k = 2; k < len; ++k)
        if (!is_continuation(at(k))) return 0;
    return len;
}

}  // namespace

// A short run costs one 16-byte look: the first byte that is not ASCII is
// found in it by its bit in the mask. A long run goes 128 bytes a step with AVX2, 64 with
// SSE2.
std::size_t skip_ascii(std::string_view s, std::size_t from) noexcept {
    const char *p = s.data();
    std::size_t n = s.size(), i = from;
#if defined(__SSE2__)
    auto mask16 = [&](std::size_t at) {
        return static_cast<unsigned>(_mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p + at))));
    };
    if (i + 16 <= n) {
        if (unsigned m = mask16(i)) return i + static_cast<std::size_t>(__builtin_ctz(m));
        i += 16;
#ifdef TALLOW_STRUTIL_X86
        if (n - i >= 128 && has_avx2()) i = skip_ascii_avx2(p, n, i);
#endif
        for (; i + 64 <= n; i += 64) {
            __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
            __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i + 16));
            __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i + 32));
            __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i + 48));
            if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d))) != 0) break;
        }
        for (; i + 16 <= n; i += 16)
            if (unsigned m = mask16(i)) return i + static_cast<std::size_t>(__builtin_ctz(m));
    }
#endif
    for (; i < n; ++i)
        if (static_cast<std::uint8_t>(p[i]) >= 0x80) break;
    return i;
}

Utf8Check check_utf8(std::string_view s) noexcept {
    Utf8Check result;
    std::size_t i = skip_ascii(s, 0);
    if (i == s.size()) return result;
    result.ascii = false;
    while (i < s.size()) {
        std::size_t len = sequence_length(s, i);
        if (len == 0) {
            result.invalid = i;
            return result;
        }
        i += len;
        if (i < s.size() && static_cast<std::uint8_t>(s[i]) < 0x80) i = skip_ascii(s, i + 1);
    }
    return result;
}

bool is_ascii(std::string_view s) noexcept { return skip_ascii(s, 0) == s.size(); }

Decoded decode_char(const char *p) noexcept {
    auto b = [&](std::size_t k) { return static_cast<char32_t>(static_cast<std::uint8_t>(p[k])); };
    char32_t lead = b(0);
    if (lead < 0x80) return {lead, 1};
    if (lead < 0xE0) return {(lead & 0x1F) << 6 | (b(1) & 0x3F), 2};
    if (lead < 0xF0) return {(lead & 0x0F) << 12 | (b(1) & 0x3F) << 6 | (b(2) & 0x3F), 3};
    return {(lead & 0x07) << 18 | (b(1) & 0x3F) << 12 | (b(2) & 0x3F) << 6 | (b(3) & 0x3F), 4};
}

std::size_t encode_char(char32_t c, char *out) noexcept {
    auto put = [&](std::size_t k, char32_t v) { out[k] = static_cast<char>(static_cast<std::uint8_t>(v)); };
    if (c < 0x80) {
        put(0, c);
        return 1;
    }
    if (c < 0x800) {
        put(0, 0xC0 | c >> 6);
        put(1, 0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        put(0, 0xE0 | c >> 12);
        put(1, 0x80 | (c >> 6 & 0x3F));
        put(2, 0x80 | (c & 0x3F));
        return 3;
    }
    put(0, 0xF0 | c >> 18);
    put(1, 0x80 | (c >> 12 & 0x3F));
    put(2, 0x80 | (c >> 6 & 0x3F));
    put(3, 0x80 | (c & 0x3F));
    return 4;
}

std::size_t count_chars(std::string_view s) noexcept {
    std::size_t count = 0, i = 0;
#if defined(__SSE2__)
    // A byte begins a character unless it is 0x80 to 0xBF: as a signed byte, -128 to -65.
    const __m128i last_continuation = _mm_set1_epi8(-65);
    for (; i + 16 <= s.size(); i += 16) {
        __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s.data() + i));
        auto starts = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpgt_epi8(x, last_continuation)));
        count += static_cast<std::size_t>(__builtin_popcount(starts));
    }
#endif
    for (; i < s.size(); ++i) count += !is_continuation(static_cast<std::uint8_t>(s[i]));
    return count;
}

std::size_t char_offset(std::string_view s, std::size_t index) noexcept {
    std::size_t i = 0;
    for (; i < s.size() && index > 0; --index) i += char_length(static_cast<std::uint8_t>(s[i]));
    return i < s.size() ? i : s.size();
}

}  // namespace tallow::strutil
