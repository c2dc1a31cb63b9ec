// The table of the occurrence scan that the kernels call through: the chosen
// implementation, reached with one load and no check per call. Only the kernels that
// scan include this; the per-processor files never do, so none of their code stands in
// for these inline functions.
#pragma once

#include <atomic>

#include "fields/kernels/scan_variants.h"

namespace tallow::fields {

namespace detail {
// Until the first scan, a table whose entries choose the implementation, store it here
// and forward to it; from then on chosen_scan() itself.
extern std::atomic<const ScanVariant *> scan_in_use;
}  // namespace detail

// The table to call for a scan.
inline const ScanVariant &scan() noexcept { return *detail::scan_in_use.load(std::memory_order_relaxed); }

}  // namespace tallow::fields
