// Packing a host record into a record string (SS_STOREALL) in two passes over the
// template: pack_plan measures the record string and checks every run against the host
// record's block, pack_write writes it into a buffer of exactly that size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "record/kernels/host_record.h"

namespace tallow::record {

// The strings that the string slots of a host record name, as the host holds them.
class SlotSource {
public:
    // False when a non-null slot's handle names no strings at all (the result -1).
    virtual bool usable(std::uint32_t first) noexcept = 0;
    // The bytes of string k of the slot holding `first` (not null); valid until pack_write
    // returns.
    virtual std::string_view string(std::uint32_t first, std::uint32_t k) noexcept = 0;

protected:
    ~SlotSource() = default;
};

struct PackPlan {
    std::int16_t result;  // kOk, or kBadTemplate: a fault in the template, a cursor past
                          // the block's last byte before a template character, a run that
                          // leaves the block, a slot of an unusable handle
    std::size_t size;     // on kOk: the record string's bytes; above kMaxRecordString
                          // means only "too long" (measuring stops there)
};

// Measures the record string of the host record in `area` by `tmpl` (already cut as
// whole_record_template cuts it). Reads the host record and the slots' strings.
PackPlan pack_plan(std::string_view tmpl, const HostArea &area, SlotSource &slots) noexcept;

// Writes the record string into `out`, never past its end. Returns the bytes it would
// have written: plan.size when nothing changed since pack_plan.
std::size_t pack_write(std::string_view tmpl, const HostArea &area, SlotSource &slots, std::span<std::uint8_t> out) noexcept;

}  // namespace tallow::record
