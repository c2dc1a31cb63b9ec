/*
 * Runs the byte-level analyser on a host string, taking the lock before the string and the number
 * are read.
 */
#include "record/analyse_template.h"

#include "host/host_strings.h"
#include "platform/segment_lock.h"

namespace tallow::record {

std::int16_t analyse_template(HostString tmpl, Query query, const std::int16_t *number, char *text) noexcept {
    platform::SegmentLock segment;
    HostArg t(tmpl);
    auto wanted = static_cast<std::uint16_t>(read_int16(number));
    return analyse_template(t.view(), query, wanted, text);
}

}  // namespace tallow::record
