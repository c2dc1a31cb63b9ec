// The embedded host's string store: every host string that the exports see lives here.
//
// A handle's high half names a page and its low half an even offset in it (slot number
// times 2). Page 0 never exists, so the null handle and every handle in page 0 name no
// string. A handle that is null, freed or never issued reads as the empty string, and
// writing through it fails; no handle value makes the store touch memory of its own
// outside its slots.
//
// Threads: each thread makes its strings from chunks of slots that it holds alone, and
// keeps the buffers of the strings it ends for its next strings, so making and ending
// strings takes no lock; a slot's bytes belong to whoever holds its handle, so each thread
// works on its own strings without locking. A string may be ended by another thread than
// the one that made it.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "tallow11/tallow11.h"

namespace tallow::host {

enum class Kind : std::uint8_t {
    Free = 0,       // never issued, or ended
    Variable = 1,   // a program's string variable
    Temporary = 2,  // a temporary made by an export, owned by the program once returned
};

// Largest run of strings that fits one page (offsets 0 to 65534).
inline constexpr std::uint32_t kPageSlots = 32768;

// A new string of `kind` holding `len` bytes copied from `bytes` (zeros when bytes is
// nullptr). Returns its handle, or 0 when memory or handles run out.
HostString store_new(const void *bytes, std::size_t len, Kind kind) noexcept;

// `count` new empty variables in one page, handles 2 apart; the first, or 0.
HostString store_run(std::uint32_t count) noexcept;

// Ends a string of any kind: its bytes are released and its handle names nothing.
// Null and unknown handles are ignored.
void store_end(HostString h) noexcept;

// Replaces the bytes of a live string; `bytes` may lie inside that very string, and
// nullptr gives `len` zero bytes. False, with the string unchanged, for a handle that
// names no string, a length over 65535 or a failed allocation.
bool store_assign(HostString h, const void *bytes, std::size_t len) noexcept;

// Releases a live string's bytes; it stays alive and reads as empty.
void store_release(HostString h) noexcept;

// The reading side of the store, inline because every export reads its arguments
// through it: a slot of a page's table, found from the handle alone.
namespace detail {

struct Slot {
    std::uint8_t *bytes;
    std::uint32_t capacity;
    std::uint16_t len;
    Kind kind;  // Kind::Free in a slot of zero bytes: fresh pages and released chunks
    std::uint8_t unused;
};

// The slot tables by page; the entry of page 0, and of pages not made, is null.
extern std::atomic<Slot *> page_slots[65536];

// The live slot a handle names, or nullptr when the handle is odd, its page does not
// exist or its slot is free.
inline Slot *live_slot(HostString h) noexcept {
    if ((h & 1) != 0) return nullptr;
    Slot *base = page_slots[h >> 16].load(std::memory_order_acquire);
    if (base == nullptr) return nullptr;
    Slot *s = base + ((h & 0xFFFF) >> 1);
    return s->kind != Kind::Free ? s : nullptr;
}

}  // namespace detail

// Length and bytes of a string; 0 and nullptr for an empty string or a handle that
// names none. The pointer is valid until the string is next changed or ended.
inline std::uint16_t store_len(HostString h) noexcept {
    detail::Slot *s = detail::live_slot(h);
    return s == nullptr ? 0 : s->len;
}
inline std::uint8_t *store_data(HostString h) noexcept {
    detail::Slot *s = detail::live_slot(h);
    return s == nullptr || s->len == 0 ? nullptr : s->bytes;
}

// Both at once: the bytes (nullptr when empty) and the length.
struct StoreBytes {
    const std::uint8_t *data;
    std::uint16_t len;
};
inline StoreBytes store_bytes(HostString h) noexcept {
    detail::Slot *s = detail::live_slot(h);
    if (s == nullptr || s->len == 0) return {nullptr, 0};
    return {s->bytes, s->len};
}

// The kind of the string a handle names (Kind::Free when it names none).
Kind store_kind(HostString h) noexcept;

// True when the page named by a handle's high half exists.
bool store_page_exists(HostString h) noexcept;

// Strings alive: variables and temporaries not yet ended, over all threads. Exact
// whenever no other thread is making or ending a string at the same moment.
std::size_t store_live_count() noexcept;

// Pages made so far. Pages whose strings have all ended are taken up again before a new
// one is made, so this stays bounded by the strings alive at once.
std::uint32_t store_page_count() noexcept;

// Bytes of slot tables that the store holds: the chunks of slots in use or waiting out
// the reuse delay. Chunks whose strings have all ended give their memory back, so this
// follows the strings alive, not the pages they lie in.
std::size_t store_slot_bytes() noexcept;

// Puts the store back as it was before its first string: no page, the first handle issued
// again. Only while no string is alive and no other thread uses the store; false, with
// nothing changed, while a string is alive.
bool store_reset() noexcept;

// For tests: at most `pages` pages may exist from now on (the store's own limit, 65535,
// when 0 or above it), so that running out of pages can be arranged.
void store_limit_pages(std::uint32_t pages) noexcept;

}  // namespace tallow::host
