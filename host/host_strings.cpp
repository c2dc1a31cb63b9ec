// The host string services over the embedded store that change strings (the reading ones
// are inline in the header), and the run of new strings behind one string slot. Calls
// made here come from the exports, so they are the ones that failure arrangements count.
#include "host/host_strings.h"

#include "host/string_store.h"
#include "platform/faults.h"

namespace tallow {

using host::Kind;

int host_str_assign(HostString *h, const void *bytes, std::uint16_t len) noexcept {
    if (platform::fault_due(TALLOW_FAULT_STR_ASSIGN)) return 1;
    if (h == nullptr) return 1;
    return host::store_assign(*h, bytes, len) ? 0 : 1;
}

HostString host_str_new(const void *bytes, std::uint16_t len) noexcept {
    if (platform::fault_due(TALLOW_FAULT_STR_NEW)) return 0;
    return host::store_new(bytes, len, Kind::Variable);
}

HostString host_str_new_run(std::uint16_t count) noexcept {
    if (platform::fault_due(TALLOW_FAULT_STR_NEW)) return 0;
    return host::store_run(count);
}

void host_str_free(HostString h) noexcept { host::store_release(h); }

HostString host_str_temp(const void *bytes, std::uint16_t len) noexcept {
    if (platform::fault_due(TALLOW_FAULT_STR_TEMP)) return 0;
    if (len == 0) return 0;
    return host::store_new(bytes, len, Kind::Temporary);
}

void host_str_set(HostString h, const void *bytes, std::uint16_t len) noexcept {
    if (bytes == nullptr && len == 0 && host::store_kind(h) == Kind::Temporary) {
        host::store_end(h);
        return;
    }
    host::store_assign(h, bytes, len);
}

}  // namespace tallow
