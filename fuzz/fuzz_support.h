// Helpers shared by the fuzz targets: a check that stops the run at the first broken
// property, a string store that every input finds as at start, and the bytes of a host
// string.
#pragma once

#include <cstdlib>

#include "tallow11/testing.h"
#include "tests/host_text.h"

namespace tallow::fuzz {

// Stops the run, so that libFuzzer keeps the input, when a property does not hold.
inline void require(bool ok) {
    if (!ok) std::abort();
}

// Puts the string store back as it was at start before an input runs and once it is done,
// so that what an input does (the handles it is given, where its runs fall) depends on
// that input alone and a finding reproduces from it. Stops the run when the input leaves
// a string alive. The first thing each input makes.
struct FreshStore {
    FreshStore() { require(tallow_store_reset() == 0); }
    ~FreshStore() { require(tallow_store_reset() == 0); }
    FreshStore(const FreshStore &) = delete;
    FreshStore &operator=(const FreshStore &) = delete;
};

// The bytes of a host string, and of a result that is then freed.
using tallow::test::take;
using tallow::test::text_of;

}  // namespace tallow::fuzz
