// One item of a record string, found by walking the template and the record together
// from the record's first byte (SS_STOREITEM, SS_FETCHITEM), and the store of a string
// item as a plan and a write.
//
// Record lengths and the bytes left are signed 16-bit numbers for these functions: a
// record string of more than kMaxItemRecord bytes is never read, and none is made.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace tallow::record {

// The longest record string that the item functions read or make.
inline constexpr std::size_t kMaxItemRecord = 32767;

// Where a walk ended. When the item was reached, `at` is the offset of its bytes (behind
// the length word for a string) and `length` its size (the stored length for a string).
struct ItemPlace {
    bool found;
    std::int16_t result;  // when not found: kOk (the walk ended first) or kRecordShort
    std::uint8_t code;    // the item's type code
    std::size_t at;
    std::size_t length;
};

// Walks `tmpl` over `record` to item `wanted` (from 1). Before each template byte it
// checks that record bytes are left; the walk ends quietly (kOk, not found) when none
// are, when the template ends and at a bad character. It ends with kRecordShort when an
// item of the entry being walked does not fit the bytes left, when a stored string runs
// past them, or when the record is longer than `limit` (nothing is read then): the item
// functions' kMaxItemRecord, unless a caller that only lists items reads further.
// Reads nothing outside `record`.
ItemPlace find_item(std::string_view tmpl, std::string_view record, long wanted,
                    std::size_t limit = kMaxItemRecord) noexcept;

// How a string store changes the record.
enum class StringStore : std::uint8_t {
    InPlace,  // the same length: the bytes are overwritten, the record keeps its length
    Shrink,   // shorter: rewritten in place (write_shrunk_string), then cut to new_total
    Grow,     // longer: rebuilt into a buffer of new_total bytes (write_grown_string)
};

struct StringStorePlan {
    std::int16_t result;     // kOk, or kNoMemory when a grown record would pass kMaxItemRecord
    StringStore kind;
    std::size_t new_total;   // the record's length after the store
};

// The plan for storing a string of `value_len` bytes into the string item `item` of a
// record of `total` bytes.
StringStorePlan plan_string_store(std::size_t total, const ItemPlace &item, std::size_t value_len) noexcept;

// InPlace and Shrink: writes the length word and `value` into the item and moves the
// rest of the record down behind it; `record` keeps its length, its first
// plan.new_total bytes are the new record. `value` lies outside `record`.
void write_shrunk_string(std::span<char> record, const ItemPlace &item, std::string_view value) noexcept;

// Grow: writes the new record into `out` of exactly plan.new_total bytes: the bytes in
// front of the item's length word, the new length word and `value`, the bytes behind
// the old string.
void write_grown_string(std::string_view record, const ItemPlace &item, std::string_view value,
                        std::span<char> out) noexcept;

}  // namespace tallow::record
