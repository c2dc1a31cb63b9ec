// DS_FINDFIELD: the first field, from a given number on, that matches a search text as
// a whole, as a prefix or by containing it, with or without regard to ASCII case.
#include <cstdint>

#include "fields/kernels/field_search.h"
#include "host/host_strings.h"
#include "tallow11/tallow11.h"

using namespace tallow;

// The number of the first field at or after `start_field` (1 or less: the first) that
// matches `search_text` by the match type in bits 0-1 of `mode`, ignoring ASCII case
// when bit 2 is set; 0 when none does; -1 when the match type is 0, before any other
// argument is read. Field numbers go up to 32767: fields beyond cannot be reported and
// are not tested.
int16_t DS_FINDFIELD(HostString source, HostString delimiter, const int16_t *start_field, HostString search_text,
                     const int16_t *mode) {
    std::int16_t m = read_int16(mode);
    if ((m & fields::kMatchTypeBits) == fields::kNoMatchType) return -1;
    std::int16_t first = read_int16(start_field);
    HostArg s(source), d(delimiter), t(search_text);
    return static_cast<int16_t>(fields::find_field(s.view(), d.view(), first, t.view(), m, INT16_MAX));
}
