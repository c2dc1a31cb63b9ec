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

// One run of fields of the host record, as pack_plan reads the template: the entries
// of a fixed or slot type one by one, neighbouring numeric entries as one run of bytes.
struct PackRun {
    std::uint8_t code;       // '%' for a run of numbers (of any numeric type), '$' otherwise
    bool fixed;              // fixed-length fields of `width` bytes; else string slots
    std::uint16_t width;
    std::uint16_t count;     // fixed fields, or slots (R or 1)
    std::uint16_t per_slot;  // strings behind a slot (A or 1)
    std::size_t bytes;       // of a run of numbers
};

// The templates that pack_plan reads are at most 255 bytes long: no more entries.
inline constexpr std::size_t kMaxPackRuns = 255;

struct PackPlan {
    std::int16_t result;  // kOk, or kBadTemplate: a fault in the template, a cursor past
                          // the block's last byte before a template character, a run that
                          // leaves the block, a slot of an unusable handle
    std::size_t size;     // on kOk: the record string's bytes; above kMaxRecordString
                          // means only "too long" (measuring stops there)

    // The template's runs, read once for pack_write.
    PackRun runs[kMaxPackRuns];
    std::size_t run_count;
    bool tail;            // template bytes follow the last run (prefixes, separators)
};

// Measures the record string of the host record in `area` by `tmpl` (already cut as
// whole_record_template cuts it, so at most 255 bytes; a longer one is kBadTemplate).
// Reads the template once, the host record and the slots' strings: pack_read, then
// pack_measure.
PackPlan pack_plan(std::string_view tmpl, const HostArea &area, SlotSource &slots) noexcept;

// The first half of pack_plan: reads the template's runs into *plan (result kOk or
// kBadTemplate, size 0). Depends on the template's bytes alone, so a caller that packs
// by the same template again may keep the runs and only measure.
void pack_read(std::string_view tmpl, PackPlan *plan) noexcept;

// The second half: measures the host record in `area` by the runs of *plan, setting its
// result and size as pack_plan does. A plan whose reading failed stays as it is.
void pack_measure(PackPlan *plan, const HostArea &area, SlotSource &slots) noexcept;

// Writes the record string of a successful plan into `out`, never past its end. Returns
// the bytes it would have written: plan.size when nothing changed since pack_plan.
std::size_t pack_write(const PackPlan &plan, const HostArea &area, SlotSource &slots, std::span<std::uint8_t> out) noexcept;

}  // namespace tallow::record
