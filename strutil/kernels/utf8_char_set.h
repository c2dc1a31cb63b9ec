// Sets of UTF-8 characters: a valid UTF-8 string whose characters (code points) are its
// members. An ASCII member is looked up in a table; any other by a scan of the set's
// bytes for the character's bytes, which in valid text can only match a whole character.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tallow::strutil {

// The index of a set, built in one pass over it: which ASCII characters are members,
// which bytes begin a member of more than one byte, and the set itself.
struct Utf8CharSet {
    std::uint64_t ascii[2];
    std::uint64_t leads[2];  // bytes 0xC0 to 0xFF, bit (b - 0xC0)
    std::string_view members;
};

// The index of valid UTF-8 `set`, which it views: `set` must outlive it.
Utf8CharSet make_utf8_char_set(std::string_view set) noexcept;

// True when the character whose `len` bytes are at `p` is a member.
inline bool utf8_set_has(const Utf8CharSet &set, const char *p, std::size_t len) noexcept {
    auto lead = static_cast<std::uint8_t>(*p);
    if (lead < 0x80) return (set.ascii[lead >> 6] >> (lead & 63) & 1) != 0;
    unsigned bit = lead - 0xC0u;
    if ((set.leads[bit >> 6] >> (bit & 63) & 1) == 0) return false;
    return set.members.find(std::string_view(p, len)) != std::string_view::npos;
}

// The characters of valid UTF-8 `s` that are members of `set` (keep) or that are not
// (!keep), written into `out` (room for s.size() bytes; `out` may be s.data() itself) in
// their order; returns the length written.
std::size_t utf8_filter(std::string_view s, const Utf8CharSet &set, bool keep, char *out) noexcept;

}  // namespace tallow::strutil
