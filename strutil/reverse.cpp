// US_REVERSE: the bytes of a string in reverse order.
#include <algorithm>
#include <cstdint>

#include "host/host_strings.h"
#include "strutil/temporary.h"
#include "tallow11/tallow11.h"

using namespace tallow;

// A temporary of the length of `s` whose byte i is byte n-1-i of `s`; the null handle
// when `s` is empty or the host cannot make the temporary.
HostString US_REVERSE(HostString s) {
    Temporary t = make_temporary(host_str_len(s));
    if (t.handle == 0) return 0;
    HostBytes src = host_bytes(s);
    std::uint16_t n = std::min(src.len, t.len);
    std::reverse_copy(src.data + (src.len - n), src.data + src.len, t.data);
    return t.handle;
}
