/*
 * Translates text a character at a time through an index that make_utf8_char_map builds once and
 * utf8_translate only reads. An ASCII character finds its replacement by direct lookup; any other
 * goes to a scan of the from-set, guarded by a bitmap of lead bytes.
 */
#include "strutil/kernels/utf8_translate.h"

#include <cstring>

#include "strutil/kernels/utf8_text.h"

namespace tallow::strutil {
namespace {

// The replacement of the character of `len` bytes at `p` (not ASCII): the to-character
// paired with its first occurrence in the from-set; empty when it is not there.
std::string_view replacement(const Utf8CharMap &map, const char *p, std::size_t len) noexcept {
    unsigned bit = static_cast<std::uint8_t>(*p) - 0xC0u;
    // A clear bit proves that no from-member starts with this byte and saves the scan. A set bit
    // proves nothing yet: U+00E8 and U+00E9 both start with 0xC3.
    if ((map.leads[bit >> 6] >> (bit & 63) & 1) == 0) return {};
    std::string_view c(p, len);
    // `f` and `t` step by whole characters and may drift apart in bytes; equal character counts
    // keep `t` inside `to`.
    for (std::size_t f = 0, t = 0; f < map.from.size();) {
        std::size_t flen = char_length(static_cast<std::uint8_t>(map.from[f]));
        std::size_t tlen = char_length(static_cast<std::uint8_t>(map.to[t]));
        if (map.from.substr(f, flen) == c) return map.to.substr(t, tlen);
        f += flen;
        t += tlen;
    }
    return {};
}

}  // namespace

Utf8CharMap make_utf8_char_map(std::string_view from, std::string_view to) noexcept {
    Utf8CharMap map{};
    map.from = from;
    map.to = to;
    map.widest = 1;
    for (std::size_t f = 0, t = 0; f < from.size();) {
        auto lead = static_cast<std::uint8_t>(from[f]);
        std::size_t flen = char_length(lead);
        std::size_t tlen = char_length(static_cast<std::uint8_t>(to[t]));
        if (lead < 0x80) {
            // A to-character has at least one byte, so length 0 means not yet set, and a later
            // duplicate cannot replace the first pairing.
            if (map.ascii_len[lead] == 0) {
                map.ascii_at[lead] = static_cast<std::uint16_t>(t);
                map.ascii_len[lead] = static_cast<std::uint8_t>(tlen);
            }
        } else {
            unsigned bit = lead - 0xC0u;
            map.leads[bit >> 6] |= std::uint64_t{1} << (bit & 63);
        }
        f += flen;
        t += tlen;
    }
    for (std::size_t t = 0; t < to.size();) {
        std::size_t tlen = char_length(static_cast<std::uint8_t>(to[t]));
        if (tlen > map.widest) map.widest = tlen;
        t += tlen;
    }
    return map;
}

std::size_t utf8_translate(std::string_view s, const Utf8CharMap &map, char *out) noexcept {
    std::size_t w = 0;
    for (std::size_t i = 0; i < s.size();) {
        auto lead = static_cast<std::uint8_t>(s[i]);
        std::size_t len = char_length(lead);
        std::string_view put = lead < 0x80 ? (map.ascii_len[lead] != 0 ? map.to.substr(map.ascii_at[lead], map.ascii_len[lead])
                                                                      : s.substr(i, 1))
                                           : replacement(map, s.data() + i, len);
        // Empty means no replacement was found, so the character is copied unchanged.
        if (put.empty()) put = s.substr(i, len);
        std::memcpy(out + w, put.data(), put.size());
        w += put.size();
        i += len;
    }
    return w;
}

}  // namespace tallow::strutil
