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
// byte; read as 16 rows of 16 (a row per high nibble) it is also the table of a vector
// path, which works only on the rows where some byte changes: bit h % 8 of rows[h / 8]
// is set when a byte from 16h to 16h + 15 becomes another. Bytes only, so that the map
// may live in any storage.
struct ByteMap {
    std::uint8_t to[256];
    std::uint8_t rows[2];
};

// The changing rows of `map`, row h as bit h.
constexpr std::uint16_t changed_rows(const ByteMap &map) noexcept {
    return static_cast<std::uint16_t>(map.rows[0] | map.rows[1] << 8);
}

// The map of `from` to `to`, sets of one length (sets_pair).
ByteMap make_byte_map(std::string_view from, std::string_view to) noexcept;

// Writes `s` translated by `map` into `out` (room for s.size() bytes; `out` may be
// s.data() itself).
void translate_bytes(std::string_view s, const ByteMap &map, char *out) noexcept;

// `s` translated from `from` to `to` (sets of one length) into `out` (room for s.size()
// bytes): a scan of the set per byte for short texts, a table built once for longer ones.
void translate(std::string_view s, std::string_view from, std::string_view to, char *out) noexcept;

}  // namespace tallow::strutil
