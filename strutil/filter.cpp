// US_STRIPOUT and US_LEAVEONLY: the bytes of a string that are not, or that are, in a
// character set, in their order.
#include <algorithm>
#include <cstdint>

#include "host/host_strings.h"
#include "strutil/kernels/filter.h"
#include "strutil/temporary.h"
#include "tallow11/tallow11.h"

using namespace tallow;

namespace {

// A temporary holding the bytes of `s` that are in `set` when `keep`, or not in it
// otherwise; the null handle when the result is empty or the host cannot make a
// temporary. The bytes are gathered in a first temporary of the length of `s`, then
// copied into a second of the final length; the first is ended on every path. Both
// arguments hold what they held when the call began, even when the first temporary
// takes the slot of a handle that named no string.
HostString filter(HostString s, HostString set, bool keep) noexcept {
    HostArg text(s), members(set);
    Temporary work = make_temporary(text.len());
    if (work.handle == 0) return 0;
    std::string_view src = text.view();
    src = src.substr(0, std::min<std::size_t>(src.size(), work.len));
    std::size_t m = strutil::filter(src, members.view(), keep, work.data);
    HostString result = host_str_temp(work.data, static_cast<std::uint16_t>(m));
    end_temporary(work.handle);
    return result;
}

}  // namespace

// A temporary holding the bytes of `s` that are not in `set`, in their order: a copy of
// `s` for an empty set. The null handle when nothing is left or the host fails.
HostString US_STRIPOUT(HostString s, HostString set) { return filter(s, set, false); }

// A temporary holding the bytes of `s` that are in `set`, in their order. The null
// handle when none is, the set is empty, or the host fails.
HostString US_LEAVEONLY(HostString s, HostString set) { return filter(s, set, true); }
