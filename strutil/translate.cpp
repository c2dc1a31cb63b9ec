// US_TRANSLATE: each byte found in a from-set replaced by the byte at the same position
// of a to-set.
#include <algorithm>
#include <array>
#include <cstdint>

#include "host/host_strings.h"
#include "strutil/char_set.h"
#include "strutil/temporary.h"
#include "tallow11/tallow11.h"

using namespace tallow;

namespace {

// What byte `c` becomes: the byte of `to` paired with the first occurrence of `c` in
// `from`, or `c` itself when `from` does not hold it. The sets are of one length.
std::uint8_t translated(std::uint8_t c, HostBytes from, HostBytes to) noexcept {
    std::uint16_t p = char_set_pos(c, from.len, from.data);
    return p != 0 ? to.data[p - 1] : c;
}

// translated() for every byte value, from one pass over the sets.
std::array<std::uint8_t, 256> translation_map(HostBytes from, HostBytes to) noexcept {
    CharSetPositions positions;
    char_set_positions(positions, from.len, from.data);
    std::array<std::uint8_t, 256> map;
    for (std::size_t c = 0; c < map.size(); ++c)
        map[c] = positions[c] != 0 ? to.data[positions[c] - 1] : static_cast<std::uint8_t>(c);
    return map;
}

}  // namespace

// A temporary of the length of `s` in which every byte that occurs in `from_set` is
// replaced by the byte of `to_set` at the position of its first occurrence there. Each
// byte is looked up in the untouched `s`, so a translated byte is never translated again
// and pairs can swap bytes. The null handle when the sets differ in length (before
// anything is made), when `s` is empty, or when the host cannot make the temporary.
HostString US_TRANSLATE(HostString s, HostString from_set, HostString to_set) {
    std::uint16_t a = host_str_len(from_set);
    if (a != host_str_len(to_set)) return 0;
    Temporary t = make_temporary(host_str_len(s));
    if (t.handle == 0) return 0;
    HostBytes src = host_bytes(s), from = host_bytes(from_set), to = host_bytes(to_set);
    // The sets hold the a members compared above: a handle that named no string then
    // may name the temporary now.
    from.len = to.len = std::min({a, from.len, to.len});
    std::uint16_t n = std::min(src.len, t.len);
    if (n < kCharSetTableLookups) {
        for (std::uint16_t i = 0; i < n; ++i) t.data[i] = translated(src.data[i], from, to);
    } else {
        std::array<std::uint8_t, 256> map = translation_map(from, to);
        for (std::uint16_t i = 0; i < n; ++i) t.data[i] = map[src.data[i]];
    }
    return t.handle;
}
