// The 16-byte compare-and-mask scan, for every x86-64 processor.
#include "fields/kernels/scan_variants.h"

#if defined(__x86_64__)
#include "fields/kernels/vector_sse2.h"

#include "fields/kernels/scan_loops.h"

namespace tallow::fields {
namespace {

using Loops = scan_loops::Loops<Sse2>;

}  // namespace

extern const ScanVariant kSse2Scan;
constinit const ScanVariant kSse2Scan = {"sse2", Loops::find, Loops::count, Loops::nth, Loops::replace,
                                           Loops::field};

}  // namespace tallow::fields

#endif
