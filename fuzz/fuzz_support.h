// Helpers shared by the fuzz targets: a check that stops the run at the first broken
// property, and the bytes of a host string.
#pragma once

#include <cstdlib>

#include "tests/host_text.h"

namespace tallow::fuzz {

// Stops the run, so that libFuzzer keeps the input, when a property does not hold.
inline void require(bool ok) {
    if (!ok) std::abort();
}

// The bytes of a host string, and of a result that is then freed.
using tallow::test::take;
using tallow::test::text_of;

}  // namespace tallow::fuzz
