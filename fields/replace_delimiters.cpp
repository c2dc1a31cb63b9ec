// DS_REPLACEDLMS: a copy of a delimited string with every delimiter replaced by another
// string, made once at its exact length.
#include <cstdint>

#include "fields/kernels/limits.h"
#include "fields/kernels/replace_delimiters.h"
#include "host/host_strings.h"
#include "tallow11/tallow11.h"

using namespace tallow;

// A temporary holding `source` with every occurrence of `old_delimiter`, found from the
// left without overlap, replaced by `new_delimiter` (which may be empty); an unchanged
// copy when there is none. The null handle when the result is empty, longer than 65535
// bytes (nothing is made), or the host cannot make it. The arguments' lengths are those
// read at the start: a handle that named no string then still counts as empty when the
// store has since issued it as the result.
HostString DS_REPLACEDLMS(HostString source, HostString old_delimiter, HostString new_delimiter) {
    HostArg s(source), old_d(old_delimiter), new_d(new_delimiter);
    fields::Replacement r = fields::plan_replace(s.view(), old_d.view(), new_d.len());
    if (r.occurrences == 0) return host_str_temp(s.view().data(), s.len());
    if (r.size > fields::kLongestString) return 0;
    HostString result = host_str_temp(nullptr, static_cast<std::uint16_t>(r.size));
    if (result == 0) return 0;
    fields::write_replaced(s.view(), old_d.view(), new_d.view(), reinterpret_cast<char *>(host_str_ptr(result)));
    return result;
}
