// The 16-byte vector of the compare-and-mask scans, for every x86-64 processor: the V
// that scan_loops.h describes. It lies in an unnamed namespace, so that each file that
// includes it has its own copy, compiled for that file's instruction set alone.
#pragma once

#if defined(__x86_64__)
#include <cstddef>
#include <cstdint>
#include <emmintrin.h>

namespace tallow::fields {
namespace {

struct Sse2 {
    static constexpr std::size_t kWidth = 16;
    using Reg = __m128i;
    static Reg splat(char c) noexcept { return _mm_set1_epi8(c); }
    static Reg load(const char *p) noexcept { return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p)); }
    static Reg zero() noexcept { return _mm_setzero_si128(); }
    static Reg eq(Reg a, Reg b) noexcept { return _mm_cmpeq_epi8(a, b); }
    static Reg both(Reg a, Reg b) noexcept { return _mm_and_si128(a, b); }
    static std::uint32_t bits(Reg a) noexcept { return static_cast<std::uint32_t>(_mm_movemask_epi8(a)); }
    static void store(char *p, Reg a) noexcept { _mm_storeu_si128(reinterpret_cast<__m128i *>(p), a); }
    static Reg either(Reg a, Reg b) noexcept { return _mm_or_si128(a, b); }
    static Reg but(Reg a, Reg b) noexcept { return _mm_andnot_si128(a, b); }
    static Reg minus(Reg a, Reg b) noexcept { return _mm_sub_epi8(a, b); }
    static std::size_t sum(Reg a) noexcept {
        __m128i sums = _mm_sad_epu8(a, _mm_setzero_si128());
        return static_cast<std::size_t>(_mm_cvtsi128_si64(sums)) +
               static_cast<std::size_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
    }
};

}  // namespace
}  // namespace tallow::fields

#endif
