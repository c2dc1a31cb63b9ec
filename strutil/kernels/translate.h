// Translation: each byte found in a from-set replaced by the byte at the same position of
// a to-set, the first occurrence of a byte in the from-set choosing its replacement.
// Every byte is looked up in the untouched text, so a translated byte is never
// translated again and pairs can swap bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tallow::strutil {

// Whether two sets make a translation: they are of one length. Sets of different
// lengths give no result at all, which is not the same as an empty one.
constexpr bool sets_pair(std::string_view from, std::string_view to) noexcept { return from.size() == to.size(); }

// What every byte value becomes under one pair of sets, built once. `to` answers for one
// byte. The pairs that change a byte, when there are at most 16 of them, are also listed
// for a vector path: from_bytes[i] becomes to_bytes[i] for i below `pairs`; `pairs` is
// kManyPairs when there are more.
struct ByteMap {
    std::uint8_t to[256];
    std::uint8_t from_bytes[16];
    std::uint8_t to_bytes[16];
    std::uint8_t pairs;
};
inline constexpr std::uint8_t kManyPairs = 0xFF;

// The map of `from` to `to`, sets of one length (sets_pair).
ByteMap make_byte_map(std::string_view from, std::string_view to) noexcept;

// Writes `s` translated by `map` into `out` (room for s.size() bytes; `out` may be
// s.data() itself).
void translate_bytes(std::string_view s, const ByteMap &map, char *out) noexcept;

// The same for a short text, with no table: each byte is looked up by a scan of `from`.
void translate_by_scan(std::string_view s, std::string_view from, std::string_view to, char *out) noexcept;

// `s` translated from `from` to `to` (sets of one length) into `out` (room for s.size()
// bytes): a scan of the set per byte for short texts, a table built once for longer ones.
void translate(std::string_view s, std::string_view from, std::string_view to, char *out) noexcept;

}  // namespace tallow::strutil
