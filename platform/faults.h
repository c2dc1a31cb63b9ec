// Failure arrangements for tests: which service call made by an export fails next.
#pragma once

#include "tallow11/testing.h"

namespace tallow::platform {

// Counts one call of `service` made by an export on this thread. True when an
// arrangement of tallow_fail_call makes this very call fail (it then disarms itself).
bool fault_due(TallowFault service) noexcept;

}  // namespace tallow::platform
