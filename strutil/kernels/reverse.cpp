#include "strutil/kernels/reverse.h"

#include <algorithm>

#include "strutil/kernels/vector_support.h"

namespace tallow::strutil {
namespace {

#ifdef TALLOW_STRUTIL_X86

// 32 bytes at a time: each block from the end of `s` reversed within its two 16-byte
// halves by one shuffle, the halves swapped by a permute, and stored at the front of
// `out`. The rest, fewer than 32 bytes in the middle, goes by reverse_copy.
__attribute__((target("avx2"))) void reverse_avx2(const char *src, std::size_t n, char *out) noexcept {
    const __m256i backwards = _mm256_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0,
                                               15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
    std::size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(src + n - i - 32));
        x = _mm256_permute4x64_epi64(_mm256_shuffle_epi8(x, backwards), 0x4E);
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + i), x);
    }
    std::reverse_copy(src, src + n - i, out + i);
}

// The same 16 bytes at a time, with one shuffle per block.
__attribute__((target("ssse3"))) void reverse_ssse3(const char *src, std::size_t n, char *out) noexcept {
    const __m128i backwards = _mm_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
    std::size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src + n - i - 16));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i), _mm_shuffle_epi8(x, backwards));
    }
    std::reverse_copy(src, src + n - i, out + i);
}

#endif

}  // namespace

void reverse_bytes(std::string_view s, char *out) noexcept {
#ifdef TALLOW_STRUTIL_X86
    if (s.size() >= 32 && has_avx2()) return reverse_avx2(s.data(), s.size(), out);
    if (s.size() >= 16 && has_ssse3()) return reverse_ssse3(s.data(), s.size(), out);
#endif
    std::reverse_copy(s.begin(), s.end(), out);
}

}  // namespace tallow::strutil
