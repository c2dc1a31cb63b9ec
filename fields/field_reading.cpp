// The reading exports of the delimited-field family: get one field, count fields and
// delimiters, find the n-th delimiter, tell which field a position lies in. Each takes
// its arguments from the host and hands them to its kernel; DS_GETFIELD alone makes a
// string, its result.
#include <cstdint>

#include "fields/kernels/field_reading.h"
#include "host/host_strings.h"
#include "tallow11/tallow11.h"

using namespace tallow;

// A temporary holding field `field_no` of `source`; the null handle when the field is
// empty or absent, when either string is empty, or when the host cannot make it.
HostString DS_GETFIELD(HostString source, HostString delimiter, const int16_t *field_no) {
    HostArg s(source), d(delimiter);
    if (s.empty() || d.empty()) return 0;
    // Nothing is made before the scan, so the bytes as taken are still the strings' own.
    std::string_view field = fields::get_field(s.as_taken(), d.as_taken(), read_int16(field_no));
    if (field.empty()) return 0;
    return host_str_temp(field.data(), static_cast<std::uint16_t>(field.size()));
}

// The number of occurrences of `delimiter` in `source`, as a 16-bit count: 32768 and
// more read as negative. 0 when either is empty.
int16_t DS_COUNTDLMS(HostString source, HostString delimiter) {
    HostArg s(source), d(delimiter);
    return static_cast<int16_t>(fields::count_delimiters(s.view(), d.view()));
}

// The number of fields: one more than the occurrences, 1 when either string is empty;
// wrapped to 16 bits like the count it rests on (65536 fields read as 0).
int16_t DS_COUNTFIELDS(HostString source, HostString delimiter) {
    return static_cast<int16_t>(static_cast<uint16_t>(DS_COUNTDLMS(source, delimiter)) + 1);
}

// The position (from 1) of the first byte of occurrence `occurrence_no`; 0 when there is
// none or either string is empty.
int32_t DS_FINDDLM(HostString source, HostString delimiter, const int16_t *occurrence_no) {
    HostArg s(source), d(delimiter);
    if (s.empty() || d.empty()) return 0;
    return static_cast<int32_t>(fields::find_delimiter(s.view(), d.view(), read_int16(occurrence_no)));
}

// The number of the field that holds the byte at `position` (from 1); minus that number
// when the byte belongs to the delimiter that ends the field; 0 outside the string. The
// position is read before any string; field numbers from 32768 on wrap to 16 bits.
// With an empty delimiter the whole string is field 1.
int16_t DS_TELLFIELD(HostString source, HostString delimiter, const int32_t *position) {
    int32_t p = read_int32(position);
    if (p < 1) return 0;
    HostArg s(source), d(delimiter);
    return static_cast<int16_t>(fields::tell_field(s.view(), d.view(), p));
}
