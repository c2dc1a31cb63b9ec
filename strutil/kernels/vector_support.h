// Which vector instructions the string utility kernels may use, decided once at run time.
// Builds for other processors, or that cannot ask, use the portable loops alone.
#pragma once

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#define TALLOW_STRUTIL_X86 1
#include <immintrin.h>

#include "platform/cpu_features.h"
#endif

namespace tallow::strutil {

#ifdef TALLOW_STRUTIL_X86
// True when the processor has SSSE3 (byte shuffles), asked once.
inline bool has_ssse3() noexcept {
    return platform::cpu_has_ssse3();
}
// True when the processor has SSSE3 and the population count instruction, asked once.
inline bool has_ssse3_popcnt() noexcept {
    return platform::cpu_has_ssse3() && platform::cpu_has_popcnt();
}
// True when the processor has AVX2, asked once.
inline bool has_avx2() noexcept {
    return platform::cpu_has_avx2();
}
#endif

}  // namespace tallow::strutil
