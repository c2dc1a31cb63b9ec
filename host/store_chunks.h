// A thread's part of the store: the chunk it issues slots from, the chunks it holds back,
// its cache of buffers, and the count of the strings it made and ended.
//
// A thread issues the slots of its current chunk one after the other and never shares the
// chunk while it fills it, so making a string takes no lock and the slots of different
// threads never share a cache line. A chunk is issued again only when every string in it
// has ended; the thread that ended the chunk's last string holds it back behind 16 other
// chunks (4096 slots) before issuing it again, so that a freed handle keeps reading as
// empty for a good while instead of naming the next string at once. Chunks beyond that go
// to the pool. When a thread exits, its empty chunks go to the pool and the others are
// adopted there until their strings end.
//
// The store's mutex is taken once per 256 strings a thread makes, when it needs a new
// chunk, and for runs longer than a chunk. Relies on the pages and the pool
// (store_pages.h), leases (chunk_lease.h) and buffers (buffer_cache.h). What every string
// made or ended passes through is inline: the thread's cache, issuing from the current
// chunk, counting an end.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "host/buffer_cache.h"
#include "host/chunk_lease.h"
#include "host/store_pages.h"
#include "host/string_store.h"

namespace tallow::host::detail {

inline constexpr std::uint32_t kDelayChunks = 16;  // emptied chunks a thread holds back: 4096 slots
inline constexpr std::uint32_t kHeldChunks = 2 * kDelayChunks;

// A thread's own part of the store.
struct alignas(64) ThreadCache {
    Lease *current = nullptr;  // the chunk being filled
    std::uint32_t current_id = 0;  // its chunk id
    Slot *slots = nullptr;     // its first slot
    HostString base = 0;       // its first slot's handle
    std::uint32_t next = kChunkSlots;
    std::atomic<std::int64_t> live{0};  // strings made minus strings ended by this thread

    std::uint32_t delayed[kHeldChunks] = {};  // emptied chunks, oldest first, as a ring
    std::uint32_t delayed_head = 0, delayed_size = 0;
    Lease *retired = nullptr;  // retired leases with strings alive, as a ring list
    Lease *spare = nullptr;    // lease records to use again

    BufferCache buffers;  // released buffers for the thread's next strings

    ThreadCache *prev_cache = nullptr, *next_cache = nullptr;  // all caches, under the mutex
};

// The calling thread's cache, or nullptr before its first use.
extern constinit thread_local ThreadCache *tls_cache __attribute__((tls_model("initial-exec")));

// Makes the calling thread's cache, retired when the thread exits; nullptr when memory
// runs out.
ThreadCache *make_cache() noexcept;

// The calling thread's cache, made on first use; nullptr when memory runs out.
inline ThreadCache *cache() noexcept {
    if (ThreadCache *tc = tls_cache) return tc;
    return make_cache();
}

// The buffer cache of a thread's cache, or nullptr for none.
inline BufferCache *buffers_of(ThreadCache *tc) noexcept { return tc != nullptr ? &tc->buffers : nullptr; }

// Adds `n` to the strings alive that the thread counts.
inline void add_live(ThreadCache *tc, std::int64_t n) noexcept {
    tc->live.store(tc->live.load(std::memory_order_relaxed) + n, std::memory_order_relaxed);
}

// Gives the thread a new current chunk, retiring the one it fills; false, with nothing
// changed, when the store is out of pages or memory.
bool refill(ThreadCache *tc) noexcept;

// Issues `count` (1 to 256) slots of the current chunk as `kind`; the first handle, or 0.
inline HostString issue(ThreadCache *tc, std::uint32_t count, Kind kind) noexcept {
    if (kChunkSlots - tc->next < count && !refill(tc)) return 0;
    Slot *s = tc->slots + tc->next;
    HostString first = tc->base + 2 * tc->next;
    tc->next += count;
    for (std::uint32_t i = 0; i < count; ++i) s[i].kind = kind;
    add_live(tc, count);
    return first;
}

// Issues a run of more than one chunk's slots (up to a page) as variables: whole chunks of
// one page, under leases retired at once. The first handle, or 0.
HostString issue_long(ThreadCache *tc, std::uint32_t count) noexcept;

// Ends a retired lease whose strings have all ended, holding its chunk back.
void recycle(ThreadCache *tc, Lease *l) noexcept;

// Counts the end of a string in chunk `id` in the chunk's lease; `tc` is the ending
// thread's cache, or nullptr.
inline void count_end(ThreadCache *tc, std::uint32_t id) noexcept {
    if (tc != nullptr && tc->current != nullptr && tc->current_id == id) {
        ++tc->current->local_ends;  // the chunk being filled is never empty
        return;
    }
    Lease *l = lease_entry(id).load(std::memory_order_acquire);
    if (tc != nullptr && l->owner.load(std::memory_order_relaxed) == tc) {
        ++l->local_ends;
        if (l->retired && empty(l)) recycle(tc, l);
    } else {
        l->remote_ends.fetch_add(1, std::memory_order_release);
    }
}

// Counts the end of a string by a thread that has no cache, among the exited threads'.
void count_cacheless_end() noexcept;

// The functions below run under the mutex.

// Strings alive over all threads, those that exited included.
std::int64_t live_total() noexcept;

// Lets every thread's cache go of its chunks and leases and zeroes the live counts, for a
// reset of the store while no string is alive; the threads keep their buffers.
void reset_threads() noexcept;

}  // namespace tallow::host::detail
