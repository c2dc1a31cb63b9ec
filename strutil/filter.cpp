// US_STRIPOUT and US_LEAVEONLY: the bytes of a string that are not, or that are, in a
// character set, in their order.
#include <algorithm>
#include <array>
#include <cstdint>

#include "host/host_strings.h"
#include "strutil/char_set.h"
#include "strutil/temporary.h"
#include "tallow11/tallow11.h"

using namespace tallow;

namespace {

// Copies the bytes of `src` for which taken(byte) holds to `out`, in their order, and
// returns how many there are. Every byte is written at the next free place, which
// advances only for a byte that is taken: no branch on membership, and never past
// byte i of `out`.
template <class Taken>
std::uint16_t gather(const std::uint8_t *src, std::uint16_t n, std::uint8_t *out, Taken taken) noexcept {
    std::uint16_t m = 0;
    for (std::uint16_t i = 0; i < n; ++i) {
        std::uint8_t c = src[i];
        out[m] = c;
        m = static_cast<std::uint16_t>(m + (taken(c) ? 1 : 0));
    }
    return m;
}

// A temporary holding the bytes of `s` that are in `set` when `keep`, or not in it
// otherwise; the null handle when the result is empty or the host cannot make a
// temporary. The bytes are gathered in a first temporary of the length of `s`, then
// copied into a second of the final length; the first is ended on every path.
HostString filter(HostString s, HostString set, bool keep) noexcept {
    Temporary work = make_temporary(host_str_len(s));
    if (work.handle == 0) return 0;
    HostBytes src = host_bytes(s), members = host_bytes(set);
    std::uint16_t n = std::min(src.len, work.len);
    std::uint16_t m;
    if (n < kCharSetTableLookups) {
        m = gather(src.data, n, work.data,
                   [&](std::uint8_t c) { return (char_set_pos(c, members.len, members.data) != 0) == keep; });
    } else {
        CharSetPositions positions;
        char_set_positions(positions, members.len, members.data);
        m = gather(src.data, n, work.data, [&](std::uint8_t c) { return (positions[c] != 0) == keep; });
    }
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
