// Helpers shared by the fuzz targets: a check that stops the run at the first broken
// property, and the bytes of a host string.
#pragma once

#include <cstdlib>
#include <string>

#include "tallow11/tallow11.h"

namespace tallow::fuzz {

// Stops the run, so that libFuzzer keeps the input, when a property does not hold.
inline void require(bool ok) {
    if (!ok) std::abort();
}

// The bytes of a host string (empty for the null handle).
inline std::string text_of(HostString h) {
    const char *data = tallow_str_data(h);
    return data == nullptr ? std::string() : std::string(data, tallow_str_len(h));
}

// The bytes of an export's result, which is then freed.
inline std::string take(HostString h) {
    std::string bytes = text_of(h);
    tallow_str_free(h);
    return bytes;
}

}  // namespace tallow::fuzz
