// US_TRANSLATE: each byte found in a from-set replaced by the byte at the same position
// of a to-set.
#include <algorithm>
#include <cstdint>

#include "host/host_strings.h"
#include "strutil/char_set.h"
#include "strutil/temporary.h"
#include "tallow11/tallow11.h"

using namespace tallow;

// A temporary of the length of `s` in which every byte that occurs in `from_set` is
// replaced by the byte of `to_set` at the position of its first occurrence there. Each
// byte is looked up in the untouched `s`, so a translated byte is never translated again
// and pairs can swap bytes. The null handle when the sets differ in length (before
// anything is made), when `s` is empty, or when the host cannot make the temporary.
HostString US_TRANSLATE(HostString s, HostString from_set, HostString to_set) {
    if (host_str_len(from_set) != host_str_len(to_set)) return 0;
    Temporary t = make_temporary(host_str_len(s));
    if (t.handle == 0) return 0;
    HostBytes src = host_bytes(s), from = host_bytes(from_set), to = host_bytes(to_set);
    std::uint16_t n = std::min(src.len, t.len);
    with_char_set(from, n, [&](auto position) {
        for (std::uint16_t i = 0; i < n; ++i) {
            std::uint8_t c = src.data[i];
            std::uint16_t p = position(c);
            t.data[i] = p != 0 ? to.data[p - 1] : c;
        }
    });
    return t.handle;
}
