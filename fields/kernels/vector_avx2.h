// The 32-byte vector of the compare-and-mask scans, for x86-64 processors with AVX2
// (only files compiled for AVX2 include it): the V that scan_loops.h describes. It lies in an unnamed namespace, so that each file that
// includes it has its own copy, compiled for that file's instruction set alone.
#pragma once

#if defined(__x86_64__) && defined(__AVX2__)
#include <cstddef>
#include <cstdint>
#include <immintrin.h>

namespace tallow::fields {
namespace {

struct Avx2 {
    static constexpr std::size_t kWidth = 32;
    using Reg = __m256i;
    static Reg splat(char c) noexcept { return _mm256_set1_epi8(c); }
    static Reg load(const char *p) noexcept { return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p)); }
    static Reg zero() noexcept { return _mm256_setzero_si256(); }
    static Reg eq(Reg a, Reg b) noexcept { return _mm256_cmpeq_epi8(a, b); }
    static Reg both(Reg a, Reg b) noexcept { return _mm256_and_si256(a, b); }
    static std::uint32_t bits(Reg a) noexcept { return static_cast<std::uint32_t>(_mm256_movemask_epi8(a)); }
    static void store(char *p, Reg a) noexcept { _mm256_storeu_si256(reinterpret_cast<__m256i *>(p), a); }
    static Reg either(Reg a, Reg b) noexcept { return _mm256_or_si256(a, b); }
    static Reg but(Reg a, Reg b) noexcept { return _mm256_andnot_si256(a, b); }
    static Reg minus(Reg a, Reg b) noexcept { return _mm256_sub_epi8(a, b); }
    static std::size_t sum(Reg a) noexcept {
        __m256i sums = _mm256_sad_epu8(a, _mm256_setzero_si256());
        __m128i half = _mm_add_epi64(_mm256_castsi256_si128(sums), _mm256_extracti128_si256(sums, 1));
        return static_cast<std::size_t>(_mm_cvtsi128_si64(half)) +
               static_cast<std::size_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(half, half)));
    }
};

}  // namespace
}  // namespace tallow::fields

#endif
