// US_STRIPOUT and US_LEAVEONLY: the bytes of a string that are not, or that are, in a
// character set, in their order.
#include <algorithm>
#include <cstdint>

#include "host/host_strings.h"
#include "strutil/char_set.h"
#include "strutil/temporary.h"
#include "tallow11/tallow11.h"

using namespace tallow;

namespace {

// A temporary holding the bytes of `s` that are in `set` when `keep`, or not in it
// otherwise; the null handle when the result is empty or the host cannot make a
// temporary. The bytes are gathered in a first temporary of the length of `s`, then
// copied into a second of the final length; the first is ended on every path.
HostString filter(HostString s, HostString set, bool keep) noexcept {
    Temporary work = make_temporary(host_str_len(s));
    if (work.handle == 0) return 0;
    HostBytes src = host_bytes(s), members = host_bytes(set);
    std::uint16_t n = std::min(src.len, work.len);
    std::uint16_t m = with_char_set(members, n, [&](auto position) {
        // Every byte is written at the next free place, which advances only for a byte
        // that is taken: no branch on membership, and never past byte i.
        std::uint16_t taken = 0;
        for (std::uint16_t i = 0; i < n; ++i) {
            std::uint8_t c = src.data[i];
            work.data[taken] = c;
            taken = static_cast<std::uint16_t>(taken + ((position(c) != 0) == keep));
        }
        return taken;
    });
    HostString result = host_str_temp(work.data, m);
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
