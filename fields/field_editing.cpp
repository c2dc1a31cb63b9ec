// The editing functions of the delimited-field family: put a new value into a field,
// insert one as a new field, remove a field. Each chooses the pieces of its result from
// the source, computes the exact length, makes one temporary of that length and fills it
// with block copies; the arguments are only read.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "fields/occurrences.h"
#include "host/host_strings.h"
#include "tallow11/tallow11.h"

using namespace tallow;

namespace {

constexpr std::uint32_t kLongestString = 65535;

// The pieces of an edited string, in order: the first `head` bytes of the source; a
// delimiter when `head_joined`; `fill` more delimiters; the new value when `value`; a
// delimiter when `tail_joined`; then `tail` bytes of the source from offset `tail_at`.
// The lengths of the delimiter and the new value are those read when the pieces were
// chosen: an argument that named no string then may name the result once it is made,
// and must still count as empty.
struct Pieces {
    std::uint16_t delimiter_len = 0;
    std::uint16_t value_len = 0;
    std::uint16_t head = 0;
    bool head_joined = false;
    std::uint16_t fill = 0;
    bool value = false;
    bool tail_joined = false;
    std::uint16_t tail_at = 0;
    std::uint16_t tail = 0;
};

// The exact length of the pieces, computed wide: the filler is below 32767 delimiters, so
// the length stays below 32768 * 65535 + 3 * 65535 and fits in 32 bits.
std::uint32_t length_of(const Pieces &p) noexcept {
    std::uint32_t delimiters = std::uint32_t{p.fill} + (p.head_joined ? 1u : 0u) + (p.tail_joined ? 1u : 0u);
    return std::uint32_t{p.head} + delimiters * p.delimiter_len + (p.value ? p.value_len : 0u) + p.tail;
}

// Copies `len` bytes to `out`; the place after them.
std::uint8_t *put(std::uint8_t *out, const std::uint8_t *bytes, std::size_t len) noexcept {
    if (len != 0) std::memcpy(out, bytes, len);
    return out + len;
}

// Writes `count` copies of `d` to `out`, doubling what is already written; the place after them.
std::uint8_t *repeat(std::uint8_t *out, HostBytes d, std::uint32_t count) noexcept {
    std::size_t total = std::size_t{count} * d.len;
    if (total == 0) return out;
    std::memcpy(out, d.data, d.len);
    for (std::size_t done = d.len; done < total; done *= 2) std::memcpy(out + done, out, std::min(done, total - done));
    return out + total;
}

// Makes the edited string: a temporary of exactly `len` bytes, filled with the pieces
// from the arguments fetched again after it is made (making a string may move the
// others). The null handle when `len` is longer than a host string can be, with nothing
// made, or when the host cannot make it. The temporary becomes the caller's.
HostString assemble(HostString source, HostString delimiter, HostString new_value, const Pieces &p,
                    std::uint32_t len) noexcept {
    if (len > kLongestString) return 0;
    HostString result = host_str_temp(nullptr, static_cast<std::uint16_t>(len));
    if (result == 0) return 0;
    HostBytes s = host_bytes(source), d = host_bytes(delimiter), v = host_bytes(new_value);
    d.len = p.delimiter_len;
    v.len = p.value_len;
    std::uint8_t *out = host_str_ptr(result);
    out = put(out, s.data, p.head);
    out = repeat(out, d, p.fill + (p.head_joined ? 1u : 0u));
    if (p.value) out = put(out, v.data, v.len);
    if (p.tail_joined) out = put(out, d.data, d.len);
    put(out, s.data + p.tail_at, p.tail);
    return result;
}

// Makes the tail everything after the first occurrence at or after `from`, the end of
// the field that begins there; no tail when the field is the last.
void tail_after_field(HostBytes s, HostBytes d, std::uint16_t from, Pieces &p) noexcept {
    std::int32_t end = next_occurrence(s, d, from);
    if (end < 0) return;
    p.tail_at = static_cast<std::uint16_t>(end + d.len);
    p.tail = static_cast<std::uint16_t>(s.len - p.tail_at);
}

// Filling, for a field `f` (2 or more) beyond the last: the whole source is the head and
// the filler makes the new value field f. A non-empty head holding c delimiters already
// gets the joining delimiter, so f - c - 2 more are needed; an empty head needs f - 1.
void fill_to_field(HostBytes s, HostBytes d, std::int16_t f, Pieces &p) noexcept {
    p.head = s.len;
    p.fill = static_cast<std::uint16_t>(s.len == 0 ? f - 1 : f - count_occurrences(s, d) - 2);
}

// Puts the new value between the head and the tail, each joined to it by a delimiter
// when it holds bytes: an empty first or last field next to the edited one is dropped.
// Records the delimiter's and the value's lengths as read now.
Pieces around_value(Pieces p, std::uint16_t delimiter_len, std::uint16_t value_len) noexcept {
    p.delimiter_len = delimiter_len;
    p.value_len = value_len;
    p.head_joined = p.head != 0;
    p.value = true;
    p.tail_joined = p.tail != 0;
    return p;
}

}  // namespace

// A temporary holding `source` with field `field_no` replaced by `new_value`; a field
// beyond the last is reached by adding empty fields. `new_value` alone when `delimiter`
// is empty or `field_no` is below 1. The null handle when the result is empty, longer
// than 65535 bytes, or the host cannot make it.
HostString DS_PUTFIELD(HostString source, HostString delimiter, const int16_t *field_no, HostString new_value) {
    int16_t f = read_int16(field_no);
    HostBytes s = host_bytes(source), d = host_bytes(delimiter);
    std::uint16_t value_len = host_str_len(new_value);
    Pieces p;
    if (d.len != 0 && f == 1) {
        tail_after_field(s, d, 0, p);
    } else if (d.len != 0 && f > 1) {
        std::int32_t before = nth_occurrence(s, d, static_cast<int16_t>(f - 1));
        if (before >= 0) {
            p.head = static_cast<std::uint16_t>(before);
            tail_after_field(s, d, static_cast<std::uint16_t>(before + d.len), p);
        } else {
            fill_to_field(s, d, f, p);
        }
    }
    p = around_value(p, d.len, value_len);
    return assemble(source, delimiter, new_value, p, length_of(p));
}

// A temporary holding `source` with `new_value` inserted as field `field_no`, before the
// field of that number; appended as a last field when `field_no` is below 1, and reached
// by adding empty fields when it lies beyond the last. `new_value` alone when
// `delimiter` is empty. The null handle when the result is empty, longer than 65535
// bytes, or the host cannot make it.
HostString DS_INSERTFIELD(HostString source, HostString delimiter, const int16_t *field_no, HostString new_value) {
    int16_t f = read_int16(field_no);
    HostBytes s = host_bytes(source), d = host_bytes(delimiter);
    std::uint16_t value_len = host_str_len(new_value);
    Pieces p;
    if (d.len != 0 && f < 1) {
        p.head = s.len;
    } else if (d.len != 0 && f == 1) {
        p.tail = s.len;
    } else if (d.len != 0) {
        std::int32_t before = nth_occurrence(s, d, static_cast<int16_t>(f - 1));
        if (before >= 0) {
            p.head = static_cast<std::uint16_t>(before);
            p.tail_at = static_cast<std::uint16_t>(before + d.len);
            p.tail = static_cast<std::uint16_t>(s.len - p.tail_at);
        } else {
            fill_to_field(s, d, f, p);
        }
    }
    p = around_value(p, d.len, value_len);
    return assemble(source, delimiter, new_value, p, length_of(p));
}

// A temporary holding `source` without field `field_no` and one delimiter next to it.
// The null handle when the result is empty (no string is made), when either string is
// empty, the field does not exist or its number is below 1, or the host cannot make it.
HostString DS_REMOVEFIELD(HostString source, HostString delimiter, const int16_t *field_no) {
    int16_t f = read_int16(field_no);
    HostBytes s = host_bytes(source), d = host_bytes(delimiter);
    if (s.len == 0 || d.len == 0 || f < 1) return 0;
    Pieces p;
    if (f == 1) {
        tail_after_field(s, d, 0, p);
    } else {
        std::int32_t before = nth_occurrence(s, d, static_cast<int16_t>(f - 1));
        if (before < 0) return 0;
        p.head = static_cast<std::uint16_t>(before);
        tail_after_field(s, d, static_cast<std::uint16_t>(before + d.len), p);
    }
    p.tail_joined = p.head != 0 && p.tail != 0;
    p.delimiter_len = d.len;
    std::uint32_t len = length_of(p);
    if (len == 0) return 0;
    return assemble(source, delimiter, 0, p, len);
}
