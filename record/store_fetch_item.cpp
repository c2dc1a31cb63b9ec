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
#include "record/kernels/item_walk.h"
#include "record/kernels/result_codes.h"
#include "record/kernels/template_reader.h"

using namespace tallow;
using namespace tallow::record;

namespace {

// kOk when the caller's numeric variable may be copied: the first byte of `type_code` is
// the item's type code and `value` points to a variable. kWrongType for another type (an
// empty type_code matches none); kNoMemory for a null pointer, which names no variable.
std::int16_t check_variable(HostString type_code, std::uint8_t code, HostValue value) noexcept {
    std::string_view t = HostArg(type_code).view();
    if (t.empty() || static_cast<std::uint8_t>(t[0]) != code) return kWrongType;
    return value != 0 ? kOk : kNoMemory;
}

// The caller's string that `value` names, for a string item.
HostString string_of(HostValue value) noexcept { return static_cast<HostString>(value); }

// Makes the empty record string *record the empty record of `tmpl`, all its bytes 0, through
// one buffer of the record's size. Returns kOk; kBadTemplate when the template cannot be
// sized; kNoMemory when the record would pass kMaxItemRecord, when the buffer cannot be had, or
// when the host refuses the new string (as it does for the null handle), *record then still
// empty. The buffer is freed on every path.
std::int16_t build_empty_record(HostString *record, const HostArg &tmpl) noexcept {
    std::string_view t = tmpl.view();
    std::uint16_t size = 0, items = 0;
    if (template_record_size(reinterpret_cast<const std::uint8_t *>(t.data()), static_cast<std::uint16_t>(t.size()),
                             &size, &items) != kOk)
        return kBadTemplate;
    if (size > kMaxItemRecord) return kNoMemory;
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

// Stores the caller's string into the string item found at `item`: over the old bytes
// when the length is the same (no host service is called); when it is shorter, in place
// and then the record cut to its new length; when it is longer, into one zero-initialised
// buffer of the record's new length that then replaces the record. Returns kOk, or
// kNoMemory when a longer record would pass kMaxItemRecord, when the buffer cannot be had
// or when the host refuses the new string (a shrunk record then keeps its old length,
// reads as before but for the new value, and ends in stale bytes; a grown one is
// unchanged). The buffer is freed on every path.
std::int16_t store_string(HostString *record, std::uint8_t *bytes, std::size_t total, const ItemPlace &item,
                          HostString value) noexcept {
    HostArg v(value);
    std::string_view text = v.view();
    StringStorePlan plan = plan_string_store(total, item, text.size());
    if (plan.result != kOk) return plan.result;
    if (plan.kind != StringStore::Grow) {
        write_shrunk_string({reinterpret_cast<char *>(bytes), total}, item, text);
        if (plan.kind == StringStore::InPlace) return kOk;
        return host_str_assign(record, bytes, static_cast<std::uint16_t>(plan.new_total)) == 0 ? kOk : kNoMemory;
    }
    platform::ScopedBlock block(platform::kMemMoveable | platform::kMemZeroInit, plan.new_total);
    if (!block) return kNoMemory;
    platform::ScopedLock buffer(block.get());
    if (!buffer) return kNoMemory;
    const std::uint8_t *old = host_str_ptr(*record);
    if (old == nullptr) return kNoMemory;
    write_grown_string({reinterpret_cast<const char *>(old), total}, item, text,
                       {reinterpret_cast<char *>(buffer.data()), plan.new_total});
    return host_str_assign(record, buffer.data(), static_cast<std::uint16_t>(plan.new_total)) == 0 ? kOk : kNoMemory;
}

// Hands the string item found at `item` to the caller's string `value`: assigned when it
// has bytes (kNoMemory when the host refuses, as it does for the null handle), released,
// leaving the caller's variable empty, when it has none.
std::int16_t fetch_string(const std::uint8_t *record, const ItemPlace &item, HostString value) noexcept {
    if (item.length > 0)
        return host_str_assign(&value, record + item.at, static_cast<std::uint16_t>(item.length)) == 0 ? kOk : kNoMemory;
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
    HostArg t(tmpl);
    if (host_str_len(record) == 0) {
        std::int16_t built = build_empty_record(&record, t);
        if (built != kOk) return built;
    }
    std::uint8_t *bytes = host_str_ptr(record);
    if (bytes == nullptr) return kNoMemory;
    std::size_t total = host_str_len(record);
    ItemPlace item = find_item(t.view(), {reinterpret_cast<const char *>(bytes), total}, read_int16(item_no));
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
    HostArg r_arg(record), t(tmpl);
    std::string_view r = r_arg.view();
    if (r.empty()) return kRecordShort;
    ItemPlace item = find_item(t.view(), r, read_int16(item_no));
    if (!item.found) return item.result;
    const auto *bytes = reinterpret_cast<const std::uint8_t *>(r.data());
    if (!is_numeric(item.code)) return fetch_string(bytes, item, string_of(value));
    if (std::int16_t checked = check_variable(type_code, item.code, value); checked != kOk) return checked;
    std::memmove(reinterpret_cast<void *>(value), bytes + item.at, item.length);
    return kOk;
}
