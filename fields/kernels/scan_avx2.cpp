// The 32-byte compare-and-mask scan, for x86-64 processors with AVX2. This file alone is
// compiled for AVX2 (and POPCNT); it holds no code that runs before the processor is
// known to have both (scan_choice.cpp checks, then hands out its table).
#include "fields/kernels/scan_variants.h"

#if defined(__x86_64__) && defined(__AVX2__)
#include "fields/kernels/vector_avx2.h"

#include "fields/kernels/scan_loops.h"

namespace tallow::fields {
namespace {

using Loops = scan_loops::Loops<Avx2>;

}  // namespace

extern const ScanVariant kAvx2Scan;
constinit const ScanVariant kAvx2Scan = {"avx2", Loops::find, Loops::count, Loops::nth, Loops::replace,
                                           Loops::field};

}  // namespace tallow::fields

#endif
