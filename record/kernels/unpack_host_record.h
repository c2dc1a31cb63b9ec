// Unpacking a record string into a host record (SS_FETCHALL): one walk over the template,
// reading the record string, ending when the template or the record's bytes end.
//
// An item that fails does not end its entry: the entry's remaining items are still
// handled, and the walk ends after the entry with the result of the last item that
// failed. Only a failure that leaves the read position out of step with the record
// string (a string that runs past the record, a fixed-length text longer than the bytes
// left or than its field) ends the entry at once, so that no later field of the entry
// receives bytes read from the middle of a string.
#pragma once

#include <cstdint>
#include <string_view>

#include "record/kernels/host_record.h"

namespace tallow::record {

// Puts the strings read for a string slot where the slot's handle names them.
class SlotSink {
public:
    // A slot that stands for `count` strings begins; `slot` is its 4 bytes in the block.
    virtual void begin(std::uint8_t *slot, std::uint16_t count) noexcept = 0;
    // String k (from 0) of that slot. Returns kOk, or the item's result code
    // (kBadTemplate, kNoMemory); the walk goes on with the slot's next string.
    virtual std::int16_t put(std::uint32_t k, std::string_view text) noexcept = 0;

protected:
    ~SlotSink() = default;
};

// Unpacks `record` into the host record of `area` by `tmpl` (already cut as
// whole_record_template cuts it). Returns kOk, kBadTemplate, kRecordShort (a number or a
// fixed-length string short, or a text longer than its field), kLengthWordMissing,
// kStringPastEnd, or a result of `slots`; the fields of the entries before the failing
// one are fetched, those after it untouched. Template bytes met after the record's bytes
// run out are never examined.
std::int16_t unpack_host_record(std::string_view record, std::string_view tmpl, const HostArea &area,
                                SlotSink &slots) noexcept;

}  // namespace tallow::record
