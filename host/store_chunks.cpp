// A thread's part of the store: taking and retiring chunks, holding emptied chunks back,
// leases, the thread's cache from its first string to its exit, and the live counts over
// all threads. The paths every string takes are inline in store_chunks.h; the pages and
// the pool are in store_pages.cpp.
#include "host/store_chunks.h"

#include <algorithm>
#include <mutex>
#include <new>

namespace tallow::host::detail {

constinit thread_local ThreadCache *tls_cache __attribute__((tls_model("initial-exec"))) = nullptr;

namespace {

// Every thread's cache, and the live counts of the threads that exited; under the mutex.
ThreadCache *caches = nullptr;
std::int64_t exited_live = 0;

void retire_cache(ThreadCache *tc) noexcept;

// Ends the thread's part of the store when the thread exits.
struct CacheOwner {
    bool armed = false;
    CacheOwner() = default;
    CacheOwner(const CacheOwner &) = delete;
    CacheOwner &operator=(const CacheOwner &) = delete;
    ~CacheOwner() {
        if (tls_cache != nullptr) retire_cache(tls_cache);
        tls_cache = nullptr;
    }
};
thread_local CacheOwner cache_owner;

Lease *new_lease(ThreadCache *tc) noexcept {
    if (Lease *l = tc->spare) {
        tc->spare = l->next;
        return l;
    }
    return new (std::nothrow) Lease{};
}

void spare_lease(ThreadCache *tc, Lease *l) noexcept {
    l->next = tc->spare;
    tc->spare = l;
}

// Hands chunk `id` to the thread under a fresh lease.
void start_lease(ThreadCache *tc, Lease *l, std::uint32_t id, std::uint32_t issued, bool retired) noexcept {
    l->owner.store(tc, std::memory_order_relaxed);
    l->chunk_id = id;
    l->issued = issued;
    l->local_ends = 0;
    l->retired = retired;
    l->remote_ends.store(0, std::memory_order_relaxed);
    l->prev = l->next = nullptr;
    lease_entry(id).store(l, std::memory_order_release);
}

void link_retired(ThreadCache *tc, Lease *l) noexcept {
    if (tc->retired == nullptr) {
        l->prev = l->next = l;
        tc->retired = l;
        return;
    }
    l->next = tc->retired;
    l->prev = tc->retired->prev;
    l->prev->next = l;
    tc->retired->prev = l;
}

void unlink_retired(ThreadCache *tc, Lease *l) noexcept {
    if (l->next == l) {
        tc->retired = nullptr;
    } else {
        l->prev->next = l->next;
        l->next->prev = l->prev;
        if (tc->retired == l) tc->retired = l->next;
    }
    l->prev = l->next = nullptr;
}

// The oldest chunk the thread holds back.
std::uint32_t take_delayed(ThreadCache *tc) noexcept {
    std::uint32_t id = tc->delayed[tc->delayed_head];
    tc->delayed_head = (tc->delayed_head + 1) % kHeldChunks;
    --tc->delayed_size;
    return id;
}

// A chunk whose strings have all ended: held back in the thread's ring; the oldest beyond
// the ring's room goes to the pool with its memory given back.
void hold_back(ThreadCache *tc, std::uint32_t id) noexcept {
    if (tc->delayed_size == kHeldChunks) {
        std::uint32_t oldest = take_delayed(tc);
        give_back(oldest);
        std::lock_guard<std::mutex> guard(shared().mutex);
        pool_chunk(oldest);
    }
    tc->delayed[(tc->delayed_head + tc->delayed_size) % kHeldChunks] = id;
    ++tc->delayed_size;
}

// Retires a lease: its chunk issues nothing more and comes back once its strings end.
void retire(ThreadCache *tc, Lease *l) noexcept {
    l->retired = true;
    if (empty(l)) recycle(tc, l);
    else link_retired(tc, l);
}

// Recycles retired leases that other threads have emptied; looks at two each time.
void sweep_retired(ThreadCache *tc) noexcept {
    for (int n = 0; n < 2 && tc->retired != nullptr; ++n) {
        Lease *l = tc->retired;
        if (empty(l)) recycle(tc, l);
        else tc->retired = l->next;
    }
}

// Hands the thread's chunks to the pool when it exits: empty ones at once, the others
// adopted until their strings end. Its buffers go back to the C heap.
void retire_cache(ThreadCache *tc) noexcept {
    {
        std::lock_guard<std::mutex> guard(shared().mutex);
        if (Lease *l = tc->current) {
            l->issued = tc->next;
            l->retired = true;
            link_retired(tc, l);
            tc->current = nullptr;
        }
        while (Lease *l = tc->retired) {
            unlink_retired(tc, l);
            if (empty(l)) {
                give_back(l->chunk_id);
                pool_chunk(l->chunk_id);
                spare_lease(tc, l);
                continue;
            }
            adopt(l);
        }
        for (; tc->delayed_size > 0; --tc->delayed_size) {
            give_back(tc->delayed[tc->delayed_head]);
            pool_chunk(tc->delayed[tc->delayed_head]);
            tc->delayed_head = (tc->delayed_head + 1) % kHeldChunks;
        }
        exited_live += tc->live.load(std::memory_order_relaxed);
        if (tc->prev_cache != nullptr) tc->prev_cache->next_cache = tc->next_cache;
        else caches = tc->next_cache;
        if (tc->next_cache != nullptr) tc->next_cache->prev_cache = tc->prev_cache;
    }
    free_buffers(tc->buffers);
    while (Lease *l = tc->spare) {
        tc->spare = l->next;
        delete l;
    }
    delete tc;
}

}  // namespace

ThreadCache *make_cache() noexcept {
    auto *tc = new (std::nothrow) ThreadCache{};
    if (tc == nullptr) return nullptr;
    {
        std::lock_guard<std::mutex> guard(shared().mutex);
        tc->next_cache = caches;
        if (caches != nullptr) caches->prev_cache = tc;
        caches = tc;
    }
    tls_cache = tc;
    cache_owner.armed = true;  // its destructor retires the cache when the thread exits
    return tc;
}

void recycle(ThreadCache *tc, Lease *l) noexcept {
    if (l->prev != nullptr) unlink_retired(tc, l);
    lease_entry(l->chunk_id).store(nullptr, std::memory_order_relaxed);
    std::uint32_t id = l->chunk_id;
    spare_lease(tc, l);
    hold_back(tc, id);
}

bool refill(ThreadCache *tc) noexcept {
    sweep_retired(tc);
    Lease *l = new_lease(tc);
    if (l == nullptr) return false;
    std::uint32_t id = 0;
    if (tc->delayed_size > kDelayChunks) {
        id = take_delayed(tc);
    } else {
        std::lock_guard<std::mutex> guard(shared().mutex);
        id = take_chunk();
    }
    if (id == 0) {  // out of pages: the chunk being filled once its strings end, or one held back
        if (Lease *old = tc->current) {
            old->issued = tc->next;
            tc->current = nullptr;
            tc->current_id = 0;
            tc->next = kChunkSlots;
            retire(tc, old);
        }
        if (tc->delayed_size > 0) id = take_delayed(tc);
    }
    if (id == 0) {
        spare_lease(tc, l);
        return false;
    }
    if (Lease *old = tc->current) {
        old->issued = tc->next;
        retire(tc, old);
    }
    start_lease(tc, l, id, 0, false);
    tc->current = l;
    tc->current_id = id;
    tc->slots = chunk_slots(id);
    tc->base = handle_of(page_of_chunk(id), chunk_in_page(id) * kChunkSlots);
    tc->next = 0;
    return true;
}

HostString issue_long(ThreadCache *tc, std::uint32_t count) noexcept {
    std::uint32_t chunks = (count + kChunkSlots - 1) / kChunkSlots;
    Lease *leases[kPageChunks];
    for (std::uint32_t k = 0; k < chunks; ++k) {
        leases[k] = new_lease(tc);
        if (leases[k] == nullptr) {
            while (k > 0) spare_lease(tc, leases[--k]);
            return 0;
        }
    }
    std::uint32_t first_id;
    {
        std::lock_guard<std::mutex> guard(shared().mutex);
        first_id = take_run(chunks);
    }
    if (first_id == 0) {
        for (std::uint32_t k = 0; k < chunks; ++k) spare_lease(tc, leases[k]);
        return 0;
    }
    for (std::uint32_t k = 0; k < chunks; ++k) {
        std::uint32_t issued = std::min(kChunkSlots, count - k * kChunkSlots);
        start_lease(tc, leases[k], first_id + k, issued, true);
        link_retired(tc, leases[k]);
    }
    Slot *s = chunk_slots(first_id);
    for (std::uint32_t i = 0; i < count; ++i) s[i].kind = Kind::Variable;
    add_live(tc, count);
    return handle_of(page_of_chunk(first_id), chunk_in_page(first_id) * kChunkSlots);
}

void count_cacheless_end() noexcept {
    std::lock_guard<std::mutex> guard(shared().mutex);
    --exited_live;
}

std::int64_t live_total() noexcept {
    std::int64_t total = exited_live;
    for (ThreadCache *tc = caches; tc != nullptr; tc = tc->next_cache) total += tc->live.load(std::memory_order_relaxed);
    return total;
}

void reset_threads() noexcept {
    for (ThreadCache *tc = caches; tc != nullptr; tc = tc->next_cache) {
        if (tc->current != nullptr) link_retired(tc, tc->current);
        while (Lease *l = tc->retired) {
            unlink_retired(tc, l);
            spare_lease(tc, l);
        }
        tc->current = nullptr;
        tc->current_id = 0;
        tc->slots = nullptr;
        tc->base = 0;
        tc->next = kChunkSlots;
        tc->delayed_head = tc->delayed_size = 0;
        tc->live.store(0, std::memory_order_relaxed);
    }
    exited_live = 0;
}

}  // namespace tallow::host::detail
