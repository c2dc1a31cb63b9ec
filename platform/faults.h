// Failure arrangements for tests: which service call made by an export fails next.
#pragma once

#include "tallow11/testing.h"

namespace tallow::platform {

// Services armed on this thread; 0 on every thread that arranges nothing, so that the
// check below costs one load on the paths every export takes.
extern thread_local constinit unsigned armed_faults __attribute__((tls_model("initial-exec")));

bool fault_counted(TallowFault service) noexcept;

// Counts one call of `service` made by an export on this thread. True when an
// arrangement of tallow_fail_call makes this very call fail (it then disarms itself).
inline bool fault_due(TallowFault service) noexcept { return armed_faults != 0 && fault_counted(service); }

}  // namespace tallow::platform
