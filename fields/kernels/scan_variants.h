// The implementations of the exact occurrence scan, one for each kind of processor: a
// portable one, a 16-byte compare-and-mask one (SSE2, every x86-64 processor) and a
// 32-byte one (AVX2). The best that the processor runs is chosen once, at first use;
// all give the same answers. The occurrence scan (occurrence_scan.h) calls the chosen
// one; tests, fuzz targets and benchmarks reach each one here.
#pragma once

#include <cstddef>

namespace tallow::fields {

// A field as offsets into its text: it runs from `start` up to, not including, `stop`.
// `start` is npos when the field does not exist.
struct FieldSpan {
    std::size_t start, stop;
};

// One implementation. `pattern` holds m >= 1 bytes; occurrences are found from the
// left without overlap and lie wholly inside the n bytes of `text`.
struct ScanVariant {
    const char *name;
    // Offset of the first occurrence, or npos.
    std::size_t (*find)(const char *text, std::size_t n, const char *pattern, std::size_t m) noexcept;
    // The number of occurrences.
    std::size_t (*count)(const char *text, std::size_t n, const char *pattern, std::size_t m) noexcept;
    // Offset of occurrence k (k >= 1), or npos.
    std::size_t (*nth)(const char *text, std::size_t n, const char *pattern, std::size_t m, std::size_t k) noexcept;
    // Writes the text with every occurrence replaced by the w bytes of `with` into `out`,
    // which holds exactly that many bytes and overlaps neither.
    void (*replace)(const char *text, std::size_t n, const char *pattern, std::size_t m, const char *with,
                    std::size_t w, char *out) noexcept;
    // Field k (k >= 1): from the byte after occurrence k - 1 (the first byte for k = 1)
    // up to the next occurrence, or to the end of the text when there is none; found in
    // one pass where the pattern's occurrences cannot overlap.
    FieldSpan (*field)(const char *text, std::size_t n, const char *pattern, std::size_t m, std::size_t k) noexcept;
};

// The portable implementation: plain loops, for every processor.
const ScanVariant &portable_scan() noexcept;
// The 16-byte one; nullptr where the library is not built for x86-64.
const ScanVariant *sse2_scan() noexcept;
// The 32-byte one; nullptr where the library is not built for x86-64 or the processor
// lacks AVX2 (or POPCNT, which it also uses).
const ScanVariant *avx2_scan() noexcept;

// The implementation the occurrence scan uses: the widest this processor runs.
const ScanVariant &chosen_scan() noexcept;

#if defined(__x86_64__)
// The tables of the x86-64 implementations, whether or not this processor runs them:
// only sse2_scan() and avx2_scan() hand them out.
extern const ScanVariant kSse2Scan;
extern const ScanVariant kAvx2Scan;
#endif

}  // namespace tallow::fields
