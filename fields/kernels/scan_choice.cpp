// Choosing the occurrence scan for this processor, once.
#include "fields/kernels/scan_variants.h"

namespace tallow::fields {

#if defined(__x86_64__)
const ScanVariant *sse2_scan() noexcept { return &kSse2Scan; }

const ScanVariant *avx2_scan() noexcept {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt") ? &kAvx2Scan : nullptr;
}
#else
const ScanVariant *sse2_scan() noexcept { return nullptr; }
const ScanVariant *avx2_scan() noexcept { return nullptr; }
#endif

const ScanVariant &chosen_scan() noexcept {
    static const ScanVariant *const chosen = []() -> const ScanVariant * {
        if (const ScanVariant *widest = avx2_scan()) return widest;
        if (const ScanVariant *sse2 = sse2_scan()) return sse2;
        return &portable_scan();
    }();
    return *chosen;
}

}  // namespace tallow::fields
