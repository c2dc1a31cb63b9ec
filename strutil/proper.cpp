// US_PROPER: proper case, the first letter of each word upper case and every other
// letter lower case. Only A to Z and a to z change; no locale is consulted.
#include <algorithm>
#include <cstdint>

#include "host/host_strings.h"
#include "strutil/kernels/proper.h"
#include "strutil/temporary.h"
#include "tallow11/tallow11.h"

using namespace tallow;

// A temporary of the length of `s` holding it in proper case; the null handle when `s`
// is empty or the host cannot make the temporary.
HostString US_PROPER(HostString s) {
    HostArg text(s);
    Temporary t = make_temporary(text.len());
    if (t.handle == 0) return 0;
    std::string_view src = text.view();
    strutil::proper_case(src.substr(0, std::min<std::size_t>(src.size(), t.len)), t.data);
    return t.handle;
}
