// The CSV block scan with 16-byte vectors, for every x86-64 processor.
#include "text/csv_marks.h"

#if defined(__x86_64__)
#include "fields/kernels/scan_loops.h"
#include "fields/kernels/vector_sse2.h"

namespace tallow::text::detail {
namespace {

void run(const char *p, std::size_t words, const char bytes[4], std::uint64_t *out) noexcept {
    const fields::scan_loops::Loops<fields::Sse2>::AnyOfFour four(bytes);
    for (std::size_t k = 0; k < words; ++k) out[k] = four.marks64(p + 64 * k);
}

}  // namespace

MarksRun marks_sse2() noexcept { return run; }

}  // namespace tallow::text::detail
#else
namespace tallow::text::detail {
MarksRun marks_sse2() noexcept { return nullptr; }
}  // namespace tallow::text::detail
#endif
