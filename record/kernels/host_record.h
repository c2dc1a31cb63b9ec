// Host records as byte spans: the block that holds one, the string slots in it, and the
// template as the whole-record functions read it.
//
// A host record lies in one block of host memory; its fields are reached through a
// cursor, a byte offset in that block, and every run of fields is checked against the
// block before it is touched, with offsets summed in size_t so that no sum can wrap past
// a bound. A string slot is a 4-byte field, low half first, holding the handle of the
// first of the strings that it stands for; what a handle names is the host's business,
// reached through SlotSource and SlotSink.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tallow::record {

// The longest record string: the longest host string.
inline constexpr std::size_t kMaxRecordString = 65535;

// The block that holds a host record, and where in it the record begins.
struct HostArea {
    std::uint8_t *block;  // the block's first byte
    std::size_t size;     // the block's size in bytes, at least 1
    std::size_t start;    // offset of the host record's first byte in the block

    // The limit offset: where the block's last byte lies.
    std::size_t limit() const noexcept { return size - 1; }

    // True when `count` bytes from `offset` lie inside the block.
    bool fits(std::size_t offset, std::size_t count) const noexcept {
        return offset <= size && count <= size - offset;
    }
};

// The template as SS_STOREALL and SS_FETCHALL take it: its bytes up to its first zero
// byte. False (the result -1) when it is empty or longer than 255 bytes.
bool whole_record_template(std::string_view tmpl, std::string_view *cut) noexcept;

// String k of a slot that holds `first`: the slot's high half, its low half plus 2 × k.
inline std::uint32_t slot_string(std::uint32_t first, std::uint32_t k) noexcept {
    return (first & 0xFFFF0000u) | ((first + 2u * k) & 0xFFFFu);
}

// The handle a string slot holds, low half first.
inline std::uint32_t get_le32(const std::uint8_t *p) noexcept {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
inline void put_le32(std::uint8_t *p, std::uint32_t v) noexcept {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace tallow::record
