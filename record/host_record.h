// Host records as the exports find them: the live host block that holds one, and the
// string handles in its slots, checked against the string store.
#pragma once

#include <cstdint>

#include "record/kernels/host_record.h"
#include "tallow11/tallow11.h"

namespace tallow::record {

// True unless the page that a string handle's high half names exists: the test for the
// handles in string slots. The null handle is unusable.
bool segment_unusable(HostString h) noexcept;

// The host-record check. Finds the block that holds `host_record` and writes it to
// *area; returns 0, or 456 (area unwritten) when no live block holds the address or the
// block has size 0.
std::int16_t host_record_area(const void *host_record, HostArea *area) noexcept;

}  // namespace tallow::record
