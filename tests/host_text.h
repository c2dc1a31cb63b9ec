// Reading host strings back as bytes, for the tests and the fuzz targets alike.
#pragma once

#include <string>

#include "tallow11/tallow11.h"

namespace tallow::test {

// The bytes of a host string as a std::string (empty for the null handle).
inline std::string text_of(HostString h) {
    const char *data = tallow_str_data(h);
    return data == nullptr ? std::string() : std::string(data, tallow_str_len(h));
}

// The bytes of a result, which is then freed: for checking what an export returned.
inline std::string take(HostString h) {
    std::string bytes = text_of(h);
    tallow_str_free(h);
    return bytes;
}

}  // namespace tallow::test
