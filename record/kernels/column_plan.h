// Unpacking many records by one template into columns: the template read once into a
// plan of steps, then each record walked by the plan, its values handed to a sink column
// by column. The walk gives what unpack_host_record (SS_FETCHALL) gives for the same
// record into a fresh host record: the same result codes, in the same order, and the same
// items reached.
//
// A column is one value of a record as the C++ unpack gives it: one per numeric or fixed
// item, one per string behind a string slot. A record reaches whole entries only: its
// bytes end before an entry (the items of that entry and all later ones are not reached)
// or the walk fails.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "record/kernels/length_word.h"
#include "record/kernels/result_codes.h"

namespace tallow::record {

// One step of the plan: an entry of the template, or a point where a record that still
// has bytes fails with kBadTemplate (a fault in the template, or the host-record cursor
// past the block's last byte before a template character).
struct ColumnStep {
    enum Kind : std::uint8_t { Numbers, Fixed, Slots, Fail };
    Kind kind;
    std::uint8_t code;           // the entry's type code ('%', '&', '!', '#', '@' or '$')
    std::uint8_t width;          // Numbers: bytes of one item (2, 4 or 8)
    std::uint16_t text_width;    // Fixed: n of "$*n"
    std::uint16_t per_piece;     // Slots: strings behind one slot
    std::uint32_t count;         // values: items (Numbers, Fixed) or slots x strings (Slots)
    std::uint32_t fit;           // Numbers, Slots: 1 when the run fits the host block, else 0;
                                 // Fixed: the fields that fit (each ends below its last byte)
    std::uint32_t first_column;  // the column of the step's first value
};

// The templates that the whole-record functions read are at most 255 bytes long: at most
// one step a byte, and one Fail.
inline constexpr std::size_t kMaxColumnSteps = 256;

struct ColumnPlan {
    ColumnStep steps[kMaxColumnSteps];
    std::size_t step_count = 0;
    std::size_t columns = 0;  // values a record gives
};

// Reads `tmpl` (already cut as whole_record_template cuts it) into *plan: its steps and
// columns, with the host-record checks that unpack_host_record makes for a host record of
// the entries' size plus 2 bytes, in a block of at most 65536 bytes.
void plan_columns(std::string_view tmpl, ColumnPlan *plan) noexcept;

// What walking one record gave: kOk or the result code of the step that failed, and the
// steps begun (on kOk, the steps before the first that the record does not reach).
struct RecordWalk {
    std::int16_t result;
    std::size_t reached;
};

// Walks a record (`left` bytes at `p`) by the plan. For each value reached calls, on `sink`:
//   number(column, bytes, width)        a number's bytes as stored
//   fixed(column, text, length, width)  a "$*n" text (length <= width), to pad with spaces
//   string(column, text, length)        a string of a slot
// The sink's calls for a record that then fails are to be discarded. Result codes: as
// unpack_host_record, with kRecordShort (a number or a fixed text cut short, or a text
// longer than its field) given as kWrongType, as SS_FETCHALL returns it.
// `first` skips the steps before it, which the caller has taken the record's first bytes for.
template <class Sink>
RecordWalk walk_record(const ColumnPlan &plan, const std::uint8_t *p, std::size_t left, Sink &sink,
                       std::size_t first = 0) noexcept {
    for (std::size_t i = first; i < plan.step_count; ++i) {
        if (left == 0) return {kOk, i};
        const ColumnStep &s = plan.steps[i];
        switch (s.kind) {
        case ColumnStep::Numbers: {
            if (s.fit == 0) return {kBadTemplate, i};
            std::size_t need = std::size_t{s.count} * s.width;
            if (left < need) return {kWrongType, i};
            for (std::uint32_t k = 0; k < s.count; ++k) sink.number(s.first_column + k, p + std::size_t{k} * s.width, s.width);
            p += need;
            left -= need;
            break;
        }
        case ColumnStep::Fixed:
            for (std::uint32_t k = 0; k < s.count; ++k) {
                if (k >= s.fit) return {kBadTemplate, i};
                if (left < 2) return {kWrongType, i};
                std::uint16_t len = read_length_word(p);
                if (len > left - 2 || len > s.text_width) return {kWrongType, i};
                sink.fixed(s.first_column + k, p + 2, len, s.text_width);
                p += 2 + std::size_t{len};
                left -= 2 + std::size_t{len};
            }
            break;
        case ColumnStep::Slots:
            if (s.fit == 0) return {kBadTemplate, i};
            for (std::uint32_t k = 0; k < s.count; ++k) {
                if (left < 2) return {kLengthWordMissing, i};
                std::uint16_t len = read_length_word(p);
                if (len > left - 2) return {kStringPastEnd, i};
                sink.string(s.first_column + k, p + 2, len);
                p += 2 + std::size_t{len};
                left -= 2 + std::size_t{len};
            }
            break;
        case ColumnStep::Fail:
            return {kBadTemplate, i};
        }
    }
    return {kOk, plan.step_count};
}

}  // namespace tallow::record
