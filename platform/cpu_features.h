// The vector instructions this processor and its system can run, asked once on first use
// with a few CPUID instructions: cheaper at start-up than the compiler runtime's table of
// every feature, which is filled before main in every process (each CPUID leaves a
// virtual machine for its hypervisor). False on other processors. In the header, with
// internal linkage, so that the rooms that use it need no library of it, and so that a
// file built for AVX2 keeps its copy to itself.
#pragma once

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace tallow::platform {

namespace detail {

struct CpuFeatures {
    bool ssse3 = false, popcnt = false, avx2 = false;
};

static inline CpuFeatures ask_cpu() noexcept {
    CpuFeatures f;
#if defined(__x86_64__) || defined(__i386__)
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (__get_cpuid(1, &a, &b, &c, &d) == 0) return f;
    f.ssse3 = (c & bit_SSSE3) != 0;
    f.popcnt = (c & bit_POPCNT) != 0;
    // AVX needs the system to save the YMM registers: OSXSAVE, and XCR0 bits 1 and 2
    bool os_saves_ymm = false;
    if ((c & bit_OSXSAVE) != 0 && (c & bit_AVX) != 0) {
        unsigned lo = 0, hi = 0;
        __asm__("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
        os_saves_ymm = (lo & 6u) == 6u;
    }
    if (os_saves_ymm && __get_cpuid_count(7, 0, &a, &b, &c, &d) != 0) f.avx2 = (b & bit_AVX2) != 0;
#endif
    return f;
}

static inline const CpuFeatures &cpu_features() noexcept {
    static const CpuFeatures f = ask_cpu();
    return f;
}

}  // namespace detail

// SSSE3 (byte shuffles).
static inline bool cpu_has_ssse3() noexcept { return detail::cpu_features().ssse3; }
// The POPCNT instruction.
static inline bool cpu_has_popcnt() noexcept { return detail::cpu_features().popcnt; }
// AVX2, with the system saving the 256-bit registers.
static inline bool cpu_has_avx2() noexcept { return detail::cpu_features().avx2; }

}  // namespace tallow::platform
