// Which vector instructions the string utility kernels may use, decided once at run time.
// Builds for other processors, or that cannot ask, use the portable loops alone.
#pragma once

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#define TALLOW_STRUTIL_X86 1
#include <immintrin.h>
#endif

namespace tallow::strutil {

#ifdef TALLOW_STRUTIL_X86
// True when the processor has SSSE3 (byte shuffles), asked once.
inline bool has_ssse3() noexcept {
    static const bool yes = __builtin_cpu_supports("ssse3");
    return yes;
}
// True when the processor has SSSE3 and the population count instruction, asked once.
inline bool has_ssse3_popcnt() noexcept {
    static const bool yes = __builtin_cpu_supports("ssse3") && __builtin_cpu_supports("popcnt");
    return yes;
}
// True when the processor has AVX2, asked once.
inline bool has_avx2() noexcept {
    static const bool yes = __builtin_cpu_supports("avx2");
    return yes;
}
#endif

}  // namespace tallow::strutil
