// Host records: areas of the calling program's memory, passed by reference, whose fields
// follow one another as a template describes them.
//
// A host record lies in one live host block. Its fields are reached through a cursor, a
// byte offset in that block; every run of fields is checked against the block before it
// is touched, with offsets summed in size_t so that no sum can wrap past a bound. The
// strings of the record are reached through string slots: 4-byte fields, low half first,
// each holding the handle of the first of the strings that it stands for.
#pragma once

#include <cstddef>
#include <cstdint>

#include "record/length_word.h"
#include "tallow11/tallow11.h"

namespace tallow::record {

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

// True unless `address` lies inside a live host block, which may be read and written.
bool segment_unusable(const void *address) noexcept;

// True unless the page that a string handle's high half names exists: the test for the
// handles in string slots. The null handle is unusable.
bool segment_unusable(HostString h) noexcept;

// The host-record check. Finds the block that holds `host_record` and writes it to
// *area; returns 0, or 456 (area unwritten) when no live block holds the address or the
// block has size 0.
std::int16_t host_record_area(const void *host_record, HostArea *area) noexcept;

// String k of a slot that holds `first`: the slot's high half, its low half plus 2 × k.
inline HostString slot_string(HostString first, std::uint32_t k) noexcept {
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
