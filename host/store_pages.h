// The store's pages: the slot tables that handles name, and the pool of empty chunks that
// threads take their slots from.
//
// Slots lie in pages of 32768, handed out in chunks of 256. A page's slot table is a
// mapping of its own, made when the page is first needed and kept until the store is
// reset, so that any handle of an existing page reads memory of the store. An empty chunk
// lies in the pool with its memory given back to the system, so the store's memory
// follows the strings alive, not the pages they lie in; the oldest is issued first, and a
// page whose chunks are all in the pool is taken up whole before a new page is made.
// Chunks of threads that exited are adopted here until their strings end.
//
// The shared state changes under one mutex, the store's only lock. Relies on the slot
// layout and the table of pages (string_store.h) and on a chunk's lease (chunk_lease.h);
// the chunk id and handle arithmetic is inline, for the paths that make and end strings.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

#include "host/chunk_lease.h"
#include "host/string_store.h"

namespace tallow::host::detail {

static_assert(sizeof(Slot) == 16);

inline constexpr std::uint32_t kChunkSlots = 256;
inline constexpr std::uint32_t kPageChunks = kPageSlots / kChunkSlots;
inline constexpr std::uint32_t kPages = 65536;
inline constexpr std::size_t kChunkBytes = kChunkSlots * sizeof(Slot);
inline constexpr std::size_t kPageBytes = kPageSlots * sizeof(Slot);

// A page's chunks: who holds them, and which lie in the pool.
enum : std::uint8_t { kPooled = 1, kQueued = 2 };  // in the pool; has an entry in its queue
struct Page {
    std::atomic<Lease *> leases[kPageChunks] = {};
    std::uint8_t state[kPageChunks] = {};  // under the mutex
    std::uint32_t pooled = 0;              // chunks in the pool, under the mutex
};

// The pages' chunk records; the entry of page 0 stays null.
extern std::atomic<Page *> page_meta[kPages];

// What all threads share of the pages; made once and never destroyed, so that threads and
// static destructors that end strings late still find it.
struct Shared {
    std::mutex mutex;                         // the store's lock
    std::uint32_t top_page = 0;               // highest page made
    std::uint32_t page_limit = kPages - 1;    // highest page that may be made
    std::uint32_t current_page = 0;           // page whose chunks are handed out in order
    std::uint32_t next_chunk = kPageChunks;   // its next chunk never handed out
    std::uint32_t free_pages = 0;             // pages with every chunk in the pool
    std::deque<std::uint32_t> pool;           // chunk ids, oldest first; checked when taken
    std::vector<Lease *> adopted;             // leases of exited threads, strings alive
    std::size_t adopted_scan = 0;
    std::atomic<std::size_t> held_chunks{0};  // chunks out of the pool
};
Shared &shared() noexcept;

// The handle of slot `slot` of page `page`.
inline HostString handle_of(std::uint32_t page, std::uint32_t slot) noexcept {
    return static_cast<HostString>(page << 16 | slot << 1);
}

inline std::uint32_t page_of_chunk(std::uint32_t id) noexcept { return id / kPageChunks; }
inline std::uint32_t chunk_in_page(std::uint32_t id) noexcept { return id % kPageChunks; }

// The id of the chunk that holds the slot a handle names.
inline std::uint32_t chunk_of(HostString h) noexcept {
    return (h >> 16) * kPageChunks + ((h & 0xFFFF) >> 1) / kChunkSlots;
}

// The first slot of chunk `id`, whose page exists.
inline Slot *chunk_slots(std::uint32_t id) noexcept {
    return page_slots[page_of_chunk(id)].load(std::memory_order_relaxed) + chunk_in_page(id) * kChunkSlots;
}

// The record of the lease that chunk `id`, whose page exists, is under.
inline std::atomic<Lease *> &lease_entry(std::uint32_t id) noexcept {
    return page_meta[page_of_chunk(id)].load(std::memory_order_acquire)->leases[chunk_in_page(id)];
}

// Gives the slot memory of an empty chunk, held by the caller, back to the system; reading
// it afterwards gives zeros, that is free slots. Needs no lock.
void give_back(std::uint32_t id) noexcept;

// The functions below run under the mutex.

// Puts an empty chunk into the pool.
void pool_chunk(std::uint32_t id) noexcept;

// An empty chunk for a thread: the oldest in the pool, else the next of the in-order page.
// 0 when the store is out of pages.
std::uint32_t take_chunk() noexcept;

// The first of `chunks` (1 to kPageChunks) chunks in a row of one page, never handed out
// before, for a run longer than a chunk; 0 when the store is out of pages.
std::uint32_t take_run(std::uint32_t chunks) noexcept;

// Takes over the lease of an exited thread, whose strings are still alive; its chunk goes
// to the pool once they have all ended.
void adopt(Lease *l) noexcept;

// Unmaps every page and empties the pool: the first page and handle are issued again.
// Only while no string is alive, once the threads have let go of their chunks
// (reset_threads).
void reset_pages() noexcept;

}  // namespace tallow::host::detail
