// A result temporary made empty at its final length and filled afterwards: the
// new-result pattern of the string utilities.
#pragma once

#include <cstdint>

#include "host/host_strings.h"

namespace tallow {

// A temporary and its bytes. `data` is fetched after the temporary was made and is valid
// until the next service that creates, changes or releases a string. `len` is what the
// host made; callers never write past it.
struct Temporary {
    HostString handle;  // the null handle when the host could not make it
    char *data;
    std::uint16_t len;
};

// A temporary of `len` zero bytes for the caller to fill. The caller owns it: it either
// returns the handle or ends it with end_temporary. Length 0 gives the null handle.
inline Temporary make_temporary(std::uint16_t len) noexcept {
    HostString h = host_str_temp(nullptr, len);
    return {h, reinterpret_cast<char *>(host_str_ptr(h)), host_str_len(h)};
}

// Ends a temporary that will not be returned; the null handle is ignored.
inline void end_temporary(HostString h) noexcept { host_str_set(h, nullptr, 0); }

}  // namespace tallow
