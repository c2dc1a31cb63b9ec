// The CSV block scan with 16-byte vectors, for every x86-64 processor.
#include "text/csv_marks.h"

#if defined(__x86_64__)
#include "fields/kernels/scan_loops.h"
#include "fields/kernels/vector_sse2.h"

namespace tallow::text::detail {
namespace {

std::uint64_t marks(const char *p, const char bytes[4]) noexcept {
    return fields::scan_loops::Loops<fields::Sse2>::AnyOfFour(bytes).marks64(p);
}

}  // namespace

Marks64 marks64_sse2() noexcept { return marks; }

}  // namespace tallow::text::detail
#else
namespace tallow::text::detail {
Marks64 marks64_sse2() noexcept { return nullptr; }
}  // namespace tallow::text::detail
#endif
