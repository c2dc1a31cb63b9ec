// DS_REPLACEDLMS: a copy of a delimited string with every delimiter replaced by another
// string, made once at its exact length.
#include <cstdint>
#include <cstring>

#include "fields/occurrences.h"
#include "host/host_strings.h"
#include "tallow11/tallow11.h"

using namespace tallow;

namespace {

// Copies `len` bytes to `out`; the place after them.
std::uint8_t *put(std::uint8_t *out, const std::uint8_t *bytes, std::size_t len) noexcept {
    if (len != 0) std::memcpy(out, bytes, len);
    return out + len;
}

}  // namespace

// A temporary holding `source` with every occurrence of `old_delimiter`, found from the
// left without overlap, replaced by `new_delimiter` (which may be empty); an unchanged
// copy when there is none. The null handle when the result is empty, longer than 65535
// bytes (nothing is made), or the host cannot make it.
HostString DS_REPLACEDLMS(HostString source, HostString old_delimiter, HostString new_delimiter) {
    HostBytes s = host_bytes(source), old_d = host_bytes(old_delimiter);
    std::uint16_t m = s.len == 0 || old_d.len == 0 ? 0 : count_occurrences(s, old_d);
    if (m == 0) return host_str_temp(s.data, s.len);
    std::uint16_t new_len = host_str_len(new_delimiter);
    // m * old_d.len is at most s.len; m * new_len is below 65536 * 65535: 32 bits hold it.
    std::uint32_t len = std::uint32_t{s.len} - std::uint32_t{m} * old_d.len + std::uint32_t{m} * new_len;
    if (len > 65535) return 0;
    HostString result = host_str_temp(nullptr, static_cast<std::uint16_t>(len));
    if (result == 0) return 0;
    s = host_bytes(source);
    old_d = host_bytes(old_delimiter);
    HostBytes new_d = host_bytes(new_delimiter);
    new_d.len = new_len;  // a handle that named no string may name the result by now
    std::uint8_t *out = host_str_ptr(result);
    std::uint16_t from = 0;
    for (std::uint16_t i = 0; i < m; ++i) {
        auto at = static_cast<std::uint16_t>(next_occurrence(s, old_d, from));
        out = put(out, s.data + from, at - from);
        out = put(out, new_d.data, new_d.len);
        from = static_cast<std::uint16_t>(at + old_d.len);
    }
    put(out, s.data + from, s.len - from);
    return result;
}
