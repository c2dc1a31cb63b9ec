// US_REVERSE: the bytes of a string in reverse order.
#include <algorithm>
#include <cstdint>

#include "host/host_strings.h"
#include "strutil/kernels/reverse.h"
#include "strutil/temporary.h"
#include "tallow11/tallow11.h"

using namespace tallow;

// A temporary of the length of `s` whose byte i is byte n-1-i of `s`; the null handle
// when `s` is empty or the host cannot make the temporary.
HostString US_REVERSE(HostString s) {
    HostArg text(s);
    Temporary t = make_temporary(text.len());
    if (t.handle == 0) return 0;
    std::string_view src = text.view();
    std::size_t n = std::min<std::size_t>(src.size(), t.len);
    strutil::reverse_bytes(src.substr(src.size() - n), t.data);
    return t.handle;
}
