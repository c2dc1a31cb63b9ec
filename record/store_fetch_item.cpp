// Storing and fetching one item of a record string: SS_STOREITEM and SS_FETCHITEM.
//
// Both walk the template and the record string together, in one pass from the record's
// first byte, to the item with the requested number. Numbers are copied in place between
// the record and the caller's variable. A string item is stored with its length word; a
// store that changes the string's length moves the rest of the record: in place and then
// cut when the string shrinks, through one buffer of the record's new length when it grows.
// Record lengths and the bytes left are signed 16-bit numbers, so a record string of 32768
// bytes or more is never read, and none is made.
#include <cstring>

#include "host/host_strings.h"
#include "platform/global_memory.h"
#include "platform/segment_lock.h"
#include "record/length_word.h"
#include "record/result_codes.h"
#include "record/template_reader.h"

using namespace tallow;
using namespace tallow::record;

namespace {

// The longest record string that these functions read or make.
constexpr std::int32_t kMaxRecord = 32767;

// Where a walk ended. When the item was reached, `at` is the offset of its bytes (behind
// the length word for a string) and `length` its size (the stored length for a string).
struct Walk {
    bool found;
    std::int16_t result;  // when not found: the call's result, kOk or kRecordShort
    std::uint8_t code;
    std::int32_t at;
    std::uint16_t length;
};

Walk ended(std::int16_t result) noexcept { return {false, result, 0, 0, 0}; }

Walk reached(std::uint8_t code, std::int32_t at, std::int32_t length) noexcept {
    return {true, kOk, code, at, static_cast<std::uint16_t>(length)};
}

// Walks the template over the `total` bytes of a record string to item `wanted` (from 1).
// Before each entry it checks that record bytes are left; the walk ends quietly (kOk) when
// none are, when the template ends and at a bad character. It ends with kRecordShort when
// an item of the entry being walked does not fit the bytes left, when a stored string runs
// past them, or when the record is longer than kMaxRecord (nothing is read then). Reads
// nothing outside the record's `total` bytes.
Walk walk_to_item(HostBytes tmpl, const std::uint8_t *record, std::int32_t total, std::int32_t wanted) noexcept {
    if (total > kMaxRecord) return ended(kRecordShort);
    TemplateReader reader(tmpl.data, tmpl.len);
    std::int32_t pos = 0;      // offset of the next unread record byte
    std::int32_t counter = 0;  // items passed
    while (pos < total && reader.next_entry() == Step::Entry) {
        const Entry &e = reader.entry();
        std::int32_t count = e.count();
        if (is_numeric(e.code)) {
            // Items of one size: the entry is passed over, or the item found, in one step.
            std::int32_t size = item_size(e.code);
            std::int32_t fit = (total - pos) / size;
            std::int32_t k = wanted - counter;  // the wanted item's place in this entry
            if (k >= 1 && k <= count) return k <= fit ? reached(e.code, pos + (k - 1) * size, size) : ended(kRecordShort);
            if (count > fit) return ended(kRecordShort);
            pos += count * size;
            counter += count;
            continue;
        }
        for (std::int32_t i = 0; i < count; ++i) {
            ++counter;
            if (total - pos < 2) return ended(kRecordShort);
            std::int32_t length = read_length_word(record + pos);
            pos += 2;
            if (length > total - pos) return ended(kRecordShort);
            if (counter == wanted) return reached(e.code, pos, length);
            pos += length;
        }
    }
    return ended(kOk);
}

// kOk when the caller's numeric variable may be copied: the first byte of `type_code` is
// the item's type code and `value` points to a variable. kWrongType for another type (an
// empty type_code matches none); kNoMemory for a null pointer, which names no variable.
std::int16_t check_variable(HostString type_code, std::uint8_t code, HostValue value) noexcept {
    HostBytes t = host_bytes(type_code);
    if (t.len == 0 || t.data[0] != code) return kWrongType;
    return value != 0 ? kOk : kNoMemory;
}

// The caller's string that `value` names, for a string item.
HostString string_of(HostValue value) noexcept { return static_cast<HostString>(value); }

// Makes the empty record string *record the empty record of `tmpl`, all its bytes 0, through
// one buffer of the record's size. Returns kOk; kBadTemplate when the template cannot be
// sized; kNoMemory when the record would pass kMaxRecord, when the buffer cannot be had, or
// when the host refuses the new string (as it does for the null handle), *record then still
// empty. The buffer is freed on every path.
std::int16_t build_empty_record(HostString *record, HostString tmpl) noexcept {
    HostBytes t = host_bytes(tmpl);
    std::uint16_t size = 0, items = 0;
    if (template_record_size(t.data, t.len, &size, &items) != kOk) return kBadTemplate;
    if (size > kMaxRecord) return kNoMemory;
    platform::ScopedBlock block(platform::kMemMoveable, size);
    if (!block) return kNoMemory;
    platform::ScopedLock buffer(block.get());
    if (!buffer) return kNoMemory;
    if (host_str_assign(record, buffer.data(), size) != 0) return kNoMemory;
    std::uint8_t *bytes = host_str_ptr(*record);
    if (bytes == nullptr) return kNoMemory;
    std::memset(bytes, 0, host_str_len(*record));
    return kOk;
}

// Stores a shorter string `value` into the item found at `item`, in place: its length word
// and bytes, then the rest of the record moved down behind them, then the record cut to its
// new length. Returns kOk, or kNoMemory when the host refuses the cut: the record then keeps
// its old length, reads as before but for the new value, and ends in stale bytes.
std::int16_t shrink_string(HostString *record, std::uint8_t *bytes, std::int32_t total, const Walk &item,
                           HostBytes value) noexcept {
    std::uint8_t *at = bytes + item.at;
    write_length_word(at - 2, value.len);
    if (value.len > 0) std::memcpy(at, value.data, value.len);
    std::memmove(at + value.len, at + item.length, static_cast<std::size_t>(total - item.at - item.length));
    auto cut = static_cast<std::uint16_t>(total - item.length + value.len);
    return host_str_assign(record, bytes, cut) == 0 ? kOk : kNoMemory;
}

// Stores a longer string `value` into the item found at `item`: the record is rebuilt in one
// zero-initialised buffer of its new length (the bytes in front of the item, the new length
// word and bytes, the bytes behind the old string) and replaced by it. Returns kOk, or
// kNoMemory with the record unchanged when the new length would pass kMaxRecord, when the
// buffer cannot be had or when the host refuses the new string. The buffer is freed on every
// path.
std::int16_t grow_string(HostString *record, std::int32_t total, const Walk &item, HostBytes value) noexcept {
    std::int32_t new_total = total - item.length + value.len;
    if (new_total > kMaxRecord) return kNoMemory;
    platform::ScopedBlock block(platform::kMemMoveable | platform::kMemZeroInit, static_cast<std::size_t>(new_total));
    if (!block) return kNoMemory;
    platform::ScopedLock buffer(block.get());
    if (!buffer) return kNoMemory;
    const std::uint8_t *old = host_str_ptr(*record);
    if (old == nullptr) return kNoMemory;
    auto front = static_cast<std::size_t>(item.at - 2);
    auto back = static_cast<std::size_t>(total - item.at - item.length);
    std::uint8_t *out = buffer.data();
    std::memcpy(out, old, front);
    write_length_word(out + front, value.len);
    std::memcpy(out + front + 2, value.data, value.len);
    std::memcpy(out + front + 2 + value.len, old + item.at + item.length, back);
    return host_str_assign(record, out, static_cast<std::uint16_t>(new_total)) == 0 ? kOk : kNoMemory;
}

// Stores the caller's string into the string item found at `item`: over the old bytes
// when the length is the same (no host service is called), shrinking or growing the
// record otherwise. Returns kOk or kNoMemory.
std::int16_t store_string(HostString *record, std::uint8_t *bytes, std::int32_t total, const Walk &item,
                          HostString value) noexcept {
    HostBytes v = host_bytes(value);
    if (v.len == item.length) {
        if (v.len > 0) std::memcpy(bytes + item.at, v.data, v.len);
        return kOk;
    }
    if (v.len < item.length) return shrink_string(record, bytes, total, item, v);
    return grow_string(record, total, item, v);
}

// Hands the string item found at `item` to the caller's string `value`: assigned when it
// has bytes (kNoMemory when the host refuses, as it does for the null handle), released,
// leaving the caller's variable empty, when it has none.
std::int16_t fetch_string(const std::uint8_t *record, const Walk &item, HostString value) noexcept {
    if (item.length > 0) return host_str_assign(&value, record + item.at, item.length) == 0 ? kOk : kNoMemory;
    if (value != 0) host_str_free(value);
    return kOk;
}

}  // namespace

// Stores the caller's value as item `item_no` of the record string `record`, made first
// from the template's empty record when it is empty. A numeric value is read from the
// variable that `value` points to, whose type the first byte of `type_code` names; a string
// is the string that `value` names. Returns 0 when stored or when the walk ends before the
// item, -1 when an empty record's template cannot be sized, -2 for a wrong type, -3 when
// memory or the host fails (or names no variable), 502 when the record is too short,
// damaged or 32768 bytes long. Holds the data-segment lock for the call.
int16_t SS_STOREITEM(HostString record, HostString tmpl, const int16_t *item_no, HostString type_code,
                     HostValue value) {
    platform::SegmentLock segment;
    if (host_str_len(record) == 0) {
        std::int16_t built = build_empty_record(&record, tmpl);
        if (built != kOk) return built;
    }
    std::uint8_t *bytes = host_str_ptr(record);
    if (bytes == nullptr) return kNoMemory;
    std::int32_t total = host_str_len(record);
    Walk item = walk_to_item(host_bytes(tmpl), bytes, total, read_int16(item_no));
    if (!item.found) return item.result;
    if (!is_numeric(item.code)) return store_string(&record, bytes, total, item, string_of(value));
    if (std::int16_t checked = check_variable(type_code, item.code, value); checked != kOk) return checked;
    std::memmove(bytes + item.at, reinterpret_cast<const void *>(value), item.length);
    return kOk;
}

// Fetches item `item_no` of the record string `record` into the caller's value: a number
// into the variable that `value` points to, whose type the first byte of `type_code` names;
// a string into the string that `value` names. The record is only read. Returns 0 when
// fetched or when the walk ends before the item, -2 for a wrong type, -3 when the host
// refuses the string (or no variable is named), 502 when the record is empty, too short,
// damaged or 32768 bytes long. Holds the data-segment lock for the call.
int16_t SS_FETCHITEM(HostString record, HostString tmpl, const int16_t *item_no, HostString type_code,
                     HostValue value) {
    platform::SegmentLock segment;
    HostBytes r = host_bytes(record);
    if (r.data == nullptr) return kRecordShort;
    Walk item = walk_to_item(host_bytes(tmpl), r.data, r.len, read_int16(item_no));
    if (!item.found) return item.result;
    if (!is_numeric(item.code)) return fetch_string(r.data, item, string_of(value));
    if (std::int16_t checked = check_variable(type_code, item.code, value); checked != kOk) return checked;
    std::memmove(reinterpret_cast<void *>(value), r.data + item.at, item.length);
    return kOk;
}
