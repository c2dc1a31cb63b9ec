// Whole host records as the exports handle them: SS_STOREALL packs every field of a host
// record into a record string, SS_FETCHALL unpacks a record string into a host record.
// The walks are the kernels' (pack_host_record.h, unpack_host_record.h in kernels/); this
// layer takes the template, finds the host record's block, reaches the strings of its
// slots through the host and owns the private buffers.
//
// The host record, walked with the template:
//   %  & !  # @      c numbers of 2, 4 or 8 bytes       the same bytes in the record string
//   $*n              c fields of n bytes, space-padded  per field: length word, text without
//                                                       its trailing spaces
//   $                r string slots of 4 bytes, each    per string: length word, bytes
//                    standing for a strings
// with c = R (1 when 0) × A (when not 0) modulo 65536, r = R or 1, a = A or 1. An entry
// whose c wraps to 0 has no fields in either direction.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/global_memory.h"
#include "record/host_record.h"
#include "tallow11/tallow11.h"

namespace tallow::record {

// A template taken in by SS_STOREALL or SS_FETCHALL: its bytes up to its first zero byte,
// at most 255, with a zero byte after them.
struct TemplateCopy {
    std::uint8_t bytes[256];
    std::size_t len;

    std::string_view view() const noexcept { return {reinterpret_cast<const char *>(bytes), len}; }
};

// Template intake: copies the template of handle `tmpl` into *copy. False (the result -1)
// when the template is empty or longer than 255 bytes.
bool take_template(HostString tmpl, TemplateCopy *copy) noexcept;

// Frees a memory block when its owner goes.
struct BlockFree {
    void operator()(platform::MemHandle block) const noexcept { platform::global_free(block); }
};
using OwnedBlock = std::unique_ptr<platform::MemBlock, BlockFree>;

// Packs the host record at `host_record` by the template. Returns 0, -1 (a fault in the
// template, a run outside the host record's block, a slot of an unusable handle), -3 (no
// buffer, or a record string over kMaxRecordString bytes) or 456 (no host record there).
// On 0 for a template that describes at least one byte, *buffer owns the pack buffer,
// unlocked: a 16-bit length S, then the S bytes of the record string; otherwise *buffer
// is left empty. Reads host strings; changes nothing.
std::int16_t pack_host_record(const void *host_record, const TemplateCopy &tmpl, OwnedBlock *buffer) noexcept;

// Unpacks the record string held in `copy` (a 16-bit length L, then L bytes; unlocked)
// into the host record of `area` by the template. Returns 0, -1, -3, 502, 503 or 504; the
// fields of the entries before the failing one are fetched, those after it untouched.
// Makes and changes host strings in the record's slots; new strings go to the program.
std::int16_t unpack_host_record(platform::MemHandle copy, const TemplateCopy &tmpl, const HostArea &area) noexcept;

}  // namespace tallow::record
