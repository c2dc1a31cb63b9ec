#include "strutil/kernels/filter.h"

#include <cstdint>

namespace tallow::strutil {
namespace {

// Copies the bytes of `s` for which taken(byte) holds to `out` and returns how many
// there are. Every byte is written at the next free place, which advances only for a
// byte that is taken: no branch on membership, and never past byte i of `out`.
template <class Taken>
std::size_t gather(std::string_view s, char *out, Taken taken) noexcept {
    std::size_t m = 0;
    for (char c : s) {
        out[m] = c;
        m += taken(static_cast<std::uint8_t>(c)) ? 1 : 0;
    }
    return m;
}

}  // namespace

std::size_t gather_members(std::string_view s, const ByteSet &taken, char *out) noexcept {
    return gather(s, out, [&](std::uint8_t c) { return taken.member[c] != 0; });
}

std::size_t gather_by_scan(std::string_view s, std::string_view set, bool keep, char *out) noexcept {
    return gather(s, out, [&](std::uint8_t c) { return (char_set_pos(c, set) != 0) == keep; });
}

std::size_t filter(std::string_view s, std::string_view set, bool keep, char *out) noexcept {
    if (s.size() < kCharSetTableLookups) return gather_by_scan(s, set, keep, out);
    ByteSet members = make_byte_set(set);
    return gather_members(s, keep ? members : complement(members), out);
}

}  // namespace tallow::strutil
