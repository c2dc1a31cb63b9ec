// The CSV block scan with 32-byte vectors, for x86-64 processors with AVX2. This file
// alone is compiled for AVX2; its scan is handed out only once the processor is known to
// run it.
#include "text/csv_marks.h"

#if defined(__x86_64__) && defined(__AVX2__)
#include "fields/kernels/scan_loops.h"
#include "fields/kernels/vector_avx2.h"
#include "platform/cpu_features.h"

namespace tallow::text::detail {
namespace {

void run(const char *p, std::size_t words, const char bytes[4], std::uint64_t *out) noexcept {
    const fields::scan_loops::Loops<fields::Avx2>::AnyOfFour four(bytes);
    for (std::size_t k = 0; k < words; ++k) out[k] = four.marks64(p + 64 * k);
}

}  // namespace

MarksRun marks_avx2() noexcept {
    return platform::cpu_has_avx2() ? run : nullptr;
}

}  // namespace tallow::text::detail
#else
namespace tallow::text::detail {
MarksRun marks_avx2() noexcept { return nullptr; }
}  // namespace tallow::text::detail
#endif
