#include "strutil/kernels/translate.h"

#include "strutil/kernels/char_set.h"

namespace tallow::strutil {

ByteMap make_byte_map(std::string_view from, std::string_view to) noexcept {
    ByteMap map{};
    for (std::size_t c = 0; c < 256; ++c) map.to[c] = static_cast<std::uint8_t>(c);
    bool seen[256] = {};
    std::size_t changes = 0;
    for (std::size_t i = 0; i < from.size(); ++i) {
        auto f = static_cast<std::uint8_t>(from[i]), t = static_cast<std::uint8_t>(to[i]);
        if (seen[f]) continue;  // a later occurrence never chooses
        seen[f] = true;
        map.to[f] = t;
        if (f == t) continue;
        if (changes < sizeof map.from_bytes) {
            map.from_bytes[changes] = f;
            map.to_bytes[changes] = t;
        }
        ++changes;
    }
    map.pairs = changes <= sizeof map.from_bytes ? static_cast<std::uint8_t>(changes) : kManyPairs;
    return map;
}

void translate_bytes(std::string_view s, const ByteMap &map, char *out) noexcept {
    const auto *src = reinterpret_cast<const std::uint8_t *>(s.data());
    for (std::size_t i = 0; i < s.size(); ++i) out[i] = static_cast<char>(map.to[src[i]]);
}

void translate_by_scan(std::string_view s, std::string_view from, std::string_view to, char *out) noexcept {
    for (std::size_t i = 0; i < s.size(); ++i) {
        std::size_t p = char_set_pos(static_cast<std::uint8_t>(s[i]), from);
        out[i] = p != 0 ? to[p - 1] : s[i];
    }
}

void translate(std::string_view s, std::string_view from, std::string_view to, char *out) noexcept {
    if (s.size() < kCharSetTableLookups) {
        translate_by_scan(s, from, to, out);
        return;
    }
    ByteMap map = make_byte_map(from, to);
    translate_bytes(s, map, out);
}

}  // namespace tallow::strutil
