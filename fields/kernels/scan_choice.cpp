// Choosing the occurrence scan for this processor, once.
#include "fields/kernels/scan_dispatch.h"

#include "platform/cpu_features.h"

namespace tallow::fields {

#if defined(__x86_64__)
const ScanVariant *sse2_scan() noexcept { return &kSse2Scan; }

const ScanVariant *avx2_scan() noexcept {
    // Both features are required because the AVX2 table's file is compiled for AVX2 and POPCNT
    // together; with either one absent, nullptr sends chosen_scan on to the SSE2 table.
    return platform::cpu_has_avx2() && platform::cpu_has_popcnt() ? &kAvx2Scan : nullptr;
}
#else
const ScanVariant *sse2_scan() noexcept { return nullptr; }
const ScanVariant *avx2_scan() noexcept { return nullptr; }
#endif

const ScanVariant &chosen_scan() noexcept {
    // The static's initialiser runs once, even when threads arrive together, so every caller gets
    // the same table. Candidates go from widest to portable, which ends the chain without a null
    // check.
    static const ScanVariant *const chosen = []() -> const ScanVariant * {
        if (const ScanVariant *widest = avx2_scan()) return widest;
        if (const ScanVariant *sse2 = sse2_scan()) return sse2;
        return &portable_scan();
    }();
    return *chosen;
}

namespace {

// Entries that choose the implementation on the first scan, then forward to it.
const ScanVariant &choose() noexcept {
    const ScanVariant &chosen = chosen_scan();
    // Relaxed order is enough for racing first scans: each stores the same pointer, and a thread
    // that still reads kChoosing merely passes through here again and gets the same results.
    detail::scan_in_use.store(&chosen, std::memory_order_relaxed);
    return chosen;
}

std::size_t choose_find(const char *t, std::size_t n, const char *p, std::size_t m) noexcept {
    return choose().find(t, n, p, m);
}
std::size_t choose_count(const char *t, std::size_t n, const char *p, std::size_t m) noexcept {
    return choose().count(t, n, p, m);
}
std::size_t choose_nth(const char *t, std::size_t n, const char *p, std::size_t m, std::size_t k) noexcept {
    return choose().nth(t, n, p, m, k);
}
void choose_replace(const char *t, std::size_t n, const char *p, std::size_t m, const char *w, std::size_t wn,
                    char *out) noexcept {
    choose().replace(t, n, p, m, w, wn, out);
}
FieldSpan choose_field(const char *t, std::size_t n, const char *p, std::size_t m, std::size_t k) noexcept {
    return choose().field(t, n, p, m, k);
}

constinit const ScanVariant kChoosing = {"choosing", choose_find, choose_count, choose_nth, choose_replace,
                                         choose_field};

}  // namespace

// Constant initialisation puts kChoosing in place before any dynamic initialiser runs, so a scan
// made from another file's static constructor never loads a null table.
constinit std::atomic<const ScanVariant *> detail::scan_in_use{&kChoosing};

}  // namespace tallow::fields
