// US_TRIM: spaces removed at both ends and every run of spaces inside reduced to one.
// Only the byte 0x20 counts as a space; tabs and every other byte are ordinary text.
#include <cstdint>

#include "host/host_strings.h"
#include "strutil/kernels/trim.h"
#include "strutil/temporary.h"
#include "tallow11/tallow11.h"

using namespace tallow;

// A temporary holding `s` trimmed and collapsed; the null handle when `s` is empty or
// holds only spaces, or when the host cannot make a temporary. The text is built in a
// first temporary, which is returned itself when nothing inside was collapsed; otherwise
// it is copied into a second of the final length and ended.
HostString US_TRIM(HostString s) {
    HostArg text(s);
    std::string_view src = text.view();
    if (src.empty()) return 0;
    std::string_view ends = strutil::trim_ends(src);

    HostString t1 = host_str_temp(ends.data(), static_cast<std::uint16_t>(ends.size()));
    auto *bytes = reinterpret_cast<char *>(host_str_ptr(t1));
    std::uint16_t len = host_str_len(t1);
    std::size_t m = strutil::collapse_spaces({bytes, len}, bytes);
    if (m == len) return t1;

    HostString result = host_str_temp(bytes, static_cast<std::uint16_t>(m));
    end_temporary(t1);
    return result;
}
