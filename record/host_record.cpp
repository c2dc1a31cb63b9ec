// Where a host record may be read and written: inside the live host block that holds it.
#include "record/host_record.h"

#include "host/string_store.h"
#include "platform/global_memory.h"
#include "record/kernels/result_codes.h"

namespace tallow::record {

bool segment_unusable(HostString h) noexcept { return !host::store_page_exists(h); }

std::int16_t host_record_area(const void *host_record, HostArea *area) noexcept {
    // One look-up of the block: the check that the address is usable and the block
    // whose size and base give the limit.
    platform::MemHandle block = platform::global_handle(host_record);
    if (block == nullptr) return kBadHostRecord;
    std::size_t size = platform::global_size(block);
    if (size == 0) return kBadHostRecord;  // an empty block holds no record
    std::uint8_t *base = platform::global_base(block);
    *area = HostArea{base, size, static_cast<std::size_t>(static_cast<const std::uint8_t *>(host_record) - base)};
    return kOk;
}

}  // namespace tallow::record
