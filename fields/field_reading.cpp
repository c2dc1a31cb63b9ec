// The reading functions of the delimited-field family: get one field, count fields and
// delimiters, find the n-th delimiter, tell which field a position lies in. They only
// read their arguments; DS_GETFIELD alone makes a string, its result.
#include <cstdint>

#include "fields/find_occurrence.h"
#include "fields/occurrences.h"
#include "host/host_strings.h"
#include "tallow11/tallow11.h"

using namespace tallow;

// A temporary holding field `field_no` of `source`; the null handle when the field is
// empty or absent, when either string is empty, or when the host cannot make it.
HostString DS_GETFIELD(HostString source, HostString delimiter, const int16_t *field_no) {
    HostBytes s = host_bytes(source), d = host_bytes(delimiter);
    if (s.len == 0 || d.len == 0) return 0;
    int16_t f = read_int16(field_no);
    if (f < 1) return 0;
    int32_t start = 0;
    if (f > 1) {
        const uint8_t *occ = find_occurrence(s.data, s.len, d.data, d.len, static_cast<int16_t>(f - 1));
        if (occ == nullptr) return 0;
        start = static_cast<int32_t>(occ - s.data) + d.len;
    }
    int32_t stop = next_occurrence(s, d, static_cast<uint16_t>(start));
    int32_t len = (stop < 0 ? s.len : stop) - start;
    if (len == 0) return 0;
    return host_str_temp(s.data + start, static_cast<uint16_t>(len));
}

// The number of occurrences of `delimiter` in `source`; 0 when either is empty.
int16_t DS_COUNTDLMS(HostString source, HostString delimiter) {
    HostBytes s = host_bytes(source), d = host_bytes(delimiter);
    if (s.len == 0 || d.len == 0) return 0;
    return static_cast<int16_t>(count_occurrences(s, d));
}

// The number of fields: one more than the occurrences, 1 when either string is empty.
int16_t DS_COUNTFIELDS(HostString source, HostString delimiter) {
    return static_cast<int16_t>(static_cast<uint16_t>(DS_COUNTDLMS(source, delimiter)) + 1);
}

// The position (from 1) of the first byte of occurrence `occurrence_no`; 0 when there is
// none or either string is empty.
int32_t DS_FINDDLM(HostString source, HostString delimiter, const int16_t *occurrence_no) {
    HostBytes s = host_bytes(source), d = host_bytes(delimiter);
    if (s.len == 0 || d.len == 0) return 0;
    const uint8_t *occ = find_occurrence(s.data, s.len, d.data, d.len, read_int16(occurrence_no));
    return occ == nullptr ? 0 : static_cast<int32_t>(occ - s.data) + 1;
}

// The number of the field that holds the byte at `position` (from 1); minus that number
// when the byte belongs to the delimiter that ends the field; 0 outside the string.
// With an empty delimiter the whole string is field 1.
int16_t DS_TELLFIELD(HostString source, HostString delimiter, const int32_t *position) {
    int32_t p = read_int32(position);
    if (p < 1) return 0;
    HostBytes s = host_bytes(source), d = host_bytes(delimiter);
    if (p > s.len) return 0;
    if (d.len == 0) return 1;
    int32_t t = p - 1;
    int32_t k = 1;
    for (int32_t from = 0;; ++k) {
        int32_t q = next_occurrence(s, d, static_cast<uint16_t>(from));
        if (q < 0 || t < q) return static_cast<int16_t>(k);
        if (t < q + d.len) return static_cast<int16_t>(-k);
        from = q + d.len;
    }
}
