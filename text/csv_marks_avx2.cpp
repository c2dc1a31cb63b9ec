// The CSV block scan with 32-byte vectors, for x86-64 processors with AVX2. This file
// alone is compiled for AVX2; its scan is handed out only once the processor is known to
// run it.
#include "text/csv_marks.h"

#if defined(__x86_64__) && defined(__AVX2__)
#include "fields/kernels/scan_loops.h"
#include "fields/kernels/vector_avx2.h"

namespace tallow::text::detail {
namespace {

std::uint64_t marks(const char *p, const char bytes[4]) noexcept {
    return fields::scan_loops::Loops<fields::Avx2>::AnyOfFour(bytes).marks64(p);
}

}  // namespace

Marks64 marks64_avx2() noexcept {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") ? marks : nullptr;
}

}  // namespace tallow::text::detail
#else
namespace tallow::text::detail {
Marks64 marks64_avx2() noexcept { return nullptr; }
}  // namespace tallow::text::detail
#endif
