#include "strutil/kernels/trim.h"

namespace tallow::strutil {
namespace {

constexpr char kSpace = ' ';

}  // namespace

std::string_view trim_ends(std::string_view s) noexcept {
    std::size_t first = s.find_first_not_of(kSpace);
    if (first == std::string_view::npos) return s.substr(s.size());
    return s.substr(first, s.find_last_not_of(kSpace) - first + 1);
}

// A space is written only when the last byte written was not one; every other byte is
// always written. The write position never passes the read position, so `out` may be
// the text itself.
std::size_t collapse_spaces(std::string_view text, char *out) noexcept {
    std::size_t m = 0;
    bool after_space = false;
    for (char c : text) {
        if (c == kSpace && after_space) continue;
        after_space = c == kSpace;
        out[m++] = c;
    }
    return m;
}

}  // namespace tallow::strutil
