// A chunk's lease: the ends of the chunk's strings, counted while the chunk is out of the
// pool, so that a chunk is known to be empty without a lock.
//
// The thread that issues from the chunk counts its own ends in a plain counter and other
// threads count theirs in an atomic one. Relies on the standard library only; the owner is
// a thread's part of the store (store_chunks.h), and each page records the lease that each
// of its chunks is under (store_pages.h).
#pragma once

#include <atomic>
#include <cstdint>

namespace tallow::host::detail {

struct ThreadCache;

// The ends of one chunk's strings, while the chunk is out of the pool.
struct alignas(64) Lease {
    std::atomic<ThreadCache *> owner;  // the thread that issues from it; nullptr once adopted
    std::uint32_t chunk_id;            // page * kPageChunks + chunk
    std::uint32_t issued;              // slots handed out                  (owner only)
    std::uint32_t local_ends;          // of those, ended by the owner      (owner only)
    bool retired;                      // no more slots will be issued      (owner only)
    std::atomic<std::uint32_t> remote_ends;  // ended by other threads
    Lease *prev, *next;                      // the owner's list of retired leases
};

// True when every string issued from the lease's chunk has ended.
inline bool empty(const Lease *l) noexcept {
    return l->local_ends + l->remote_ends.load(std::memory_order_acquire) == l->issued;
}

}  // namespace tallow::host::detail
