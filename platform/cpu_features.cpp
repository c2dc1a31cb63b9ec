/*
 * The three queries at the end read one stored record, which the first of them to run fills
 * through CPUID; on other processors it stays all false.
 */
#include "platform/cpu_features.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace tallow::platform {
namespace {

struct Features {
    bool ssse3 = false, popcnt = false, avx2 = false;
};

Features ask() noexcept {
    Features f;
#if defined(__x86_64__) || defined(__i386__)
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (__get_cpuid(1, &a, &b, &c, &d) == 0) return f;
    f.ssse3 = (c & bit_SSSE3) != 0;
    f.popcnt = (c & bit_POPCNT) != 0;
    // AVX needs the system to save the YMM registers: OSXSAVE, and XCR0 bits 1 and 2
    bool os_saves_ymm = false;
    // Executing xgetbv without OSXSAVE raises an invalid-opcode fault, so this test must come
    // first.
    if ((c & bit_OSXSAVE) != 0 && (c & bit_AVX) != 0) {
        unsigned lo = 0, hi = 0;
        __asm__("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
        // Both bits are needed: a low half of 3 gives 2 here, so AVX2 stays false.
        os_saves_ymm = (lo & 6u) == 6u;
    }
    if (os_saves_ymm && __get_cpuid_count(7, 0, &a, &b, &c, &d) != 0) f.avx2 = (b & bit_AVX2) != 0;
#endif
    return f;
}

const Features &features() noexcept {
    // Initialisation of a local static is thread-safe, so concurrent first callers share one
    // probe.
    static const Features f = ask();
    return f;
}

}  // namespace

bool cpu_has_ssse3() noexcept { return features().ssse3; }
bool cpu_has_popcnt() noexcept { return features().popcnt; }
bool cpu_has_avx2() noexcept { return features().avx2; }

}  // namespace tallow::platform
