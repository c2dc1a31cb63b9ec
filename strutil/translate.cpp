// US_TRANSLATE: each byte found in a from-set replaced by the byte at the same position
// of a to-set.
#include <algorithm>
#include <cstdint>

#include "host/host_strings.h"
#include "strutil/kernels/translate.h"
#include "strutil/temporary.h"
#include "tallow11/tallow11.h"

using namespace tallow;

// A temporary of the length of `s` in which every byte that occurs in `from_set` is
// replaced by the byte of `to_set` at the position of its first occurrence there. Each
// byte is looked up in the untouched `s`, so a translated byte is never translated again
// and pairs can swap bytes. The null handle when the sets differ in length (before
// anything is made), when `s` is empty, or when the host cannot make the temporary. The
// sets hold the members compared at the start, even when the temporary takes the slot of
// a handle that named no string then.
HostString US_TRANSLATE(HostString s, HostString from_set, HostString to_set) {
    HostArg text(s), from(from_set), to(to_set);
    if (from.len() != to.len()) return 0;
    Temporary t = make_temporary(text.len());
    if (t.handle == 0) return 0;
    std::string_view src = text.view(), f = from.view(), r = to.view();
    std::size_t a = std::min(f.size(), r.size());
    strutil::translate(src.substr(0, std::min<std::size_t>(src.size(), t.len)), f.substr(0, a), r.substr(0, a), t.data);
    return t.handle;
}
