// Slots in pages of 32768, handed to threads in chunks of 256.
//
// A page's slot table is a mapping of its own, made when the page is first needed and kept
// until the store is reset, so that any handle of an existing page reads memory of the
// store. A thread issues the slots of its current chunk one after the other and never
// shares the chunk while it fills it, so making a string takes no lock and the slots of
// different threads never share a cache line. A chunk is issued again only when every
// string in it has ended; the thread that ended the chunk's last string holds it back
// behind 16 other chunks (4096 slots) before issuing it again, so that a freed handle
// keeps reading as empty for a good while instead of naming the next string at once.
// Chunks beyond that go to a shared pool and give their memory back to the system, so
// the store's memory follows the strings alive, not the pages they lie in.
//
// A chunk's ends are counted in a lease that its thread holds: ends by that thread in a
// plain counter, ends by other threads in an atomic one, so a chunk is known to be empty
// without a lock. Leases of a thread that exits are adopted by the pool, which issues
// their chunks once they empty.
//
// The bytes of strings live in buffers of a few size classes; each thread keeps the
// buffers of the strings it ends for the next strings of the same class.
//
// The shared state (pages, pool, the threads' caches) changes under one mutex, taken once
// per 256 strings a thread makes, when it needs a new chunk, and for runs longer than a
// chunk.
#include "host/string_store.h"

#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <new>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TALLOW_STORE_NO_BUFFER_CACHE 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define TALLOW_STORE_NO_BUFFER_CACHE 1
#endif

namespace tallow::host {

std::atomic<detail::Slot *> detail::page_slots[65536] = {};

namespace {

using detail::page_slots;
using detail::Slot;
static_assert(sizeof(Slot) == 16);

constexpr std::uint32_t kChunkSlots = 256;
constexpr std::uint32_t kPageChunks = kPageSlots / kChunkSlots;
constexpr std::uint32_t kPages = 65536;
constexpr std::size_t kMaxLen = 65535;
constexpr std::size_t kChunkBytes = kChunkSlots * sizeof(Slot);
constexpr std::size_t kPageBytes = kPageSlots * sizeof(Slot);
constexpr std::uint32_t kDelayChunks = 16;  // emptied chunks a thread holds back: 4096 slots
constexpr std::uint32_t kHeldChunks = 2 * kDelayChunks;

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

bool empty(const Lease *l) noexcept {
    return l->local_ends + l->remote_ends.load(std::memory_order_acquire) == l->issued;
}

// A page's chunks: who holds them, and which lie in the pool.
enum : std::uint8_t { kPooled = 1, kQueued = 2 };  // in the pool; has an entry in its queue
struct Page {
    std::atomic<Lease *> leases[kPageChunks] = {};
    std::uint8_t state[kPageChunks] = {};  // under the mutex
    std::uint32_t pooled = 0;              // chunks in the pool, under the mutex
};

// The pages' chunk records; the entry of page 0 stays null.
std::atomic<Page *> page_meta[kPages] = {};

// Buffer size classes: 16 to 128 bytes in steps of 16, then four classes per doubling up
// to 4096. Larger buffers are exact and go back to the C heap when released.
constexpr std::uint32_t kClasses = 28;
constexpr std::uint32_t kLargestClass = 4096;

constexpr std::uint32_t class_of(std::uint32_t len) noexcept {  // 1 <= len <= kLargestClass
    if (len <= 128) return (len + 15) / 16 - 1;
    auto e = static_cast<std::uint32_t>(std::bit_width(len - 1)) - 1;
    return 8 + (e - 7) * 4 + (((len - 1) >> (e - 2)) & 3);
}

constexpr std::uint32_t class_size(std::uint32_t c) noexcept {
    if (c < 8) return (c + 1) * 16;
    std::uint32_t k = c - 8;
    return (5 + k % 4) << (5 + k / 4);
}

// Buffers kept per class: about 32 KiB of each, 8 to 64 buffers.
[[maybe_unused]] constexpr auto kClassKeep = [] {
    std::array<std::uint32_t, kClasses> keep{};
    for (std::uint32_t c = 0; c < kClasses; ++c) keep[c] = std::clamp<std::uint32_t>(32768 / class_size(c), 8, 64);
    return keep;
}();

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

    void *buffers[kClasses] = {};  // released buffers by class, linked through their first bytes
    std::uint32_t buffer_count[kClasses] = {};

    ThreadCache *prev_cache = nullptr, *next_cache = nullptr;  // all caches, under the mutex
};

// What all threads share; made once and never destroyed, so that threads and static
// destructors that end strings late still find it.
struct Shared {
    std::mutex mutex;
    std::uint32_t top_page = 0;               // highest page made
    std::uint32_t page_limit = kPages - 1;    // highest page that may be made
    std::uint32_t current_page = 0;           // page whose chunks are handed out in order
    std::uint32_t next_chunk = kPageChunks;   // its next chunk never handed out
    std::uint32_t free_pages = 0;             // pages with every chunk in the pool
    std::deque<std::uint32_t> pool;           // chunk ids, oldest first; checked when taken
    std::vector<Lease *> adopted;             // leases of exited threads, strings alive
    std::size_t adopted_scan = 0;
    ThreadCache *caches = nullptr;
    std::int64_t exited_live = 0;             // the live counts of exited threads
    std::atomic<std::size_t> held_chunks{0};  // chunks out of the pool
};
Shared &shared() noexcept {
    static Shared *state = new Shared;
    return *state;
}

HostString handle_of(std::uint32_t page, std::uint32_t slot) noexcept {
    return static_cast<HostString>(page << 16 | slot << 1);
}

std::uint32_t page_of_chunk(std::uint32_t id) noexcept { return id / kPageChunks; }
std::uint32_t chunk_in_page(std::uint32_t id) noexcept { return id % kPageChunks; }

Slot *chunk_slots(std::uint32_t id) noexcept {
    return page_slots[page_of_chunk(id)].load(std::memory_order_relaxed) + chunk_in_page(id) * kChunkSlots;
}

std::atomic<Lease *> &lease_entry(std::uint32_t id) noexcept {
    return page_meta[page_of_chunk(id)].load(std::memory_order_acquire)->leases[chunk_in_page(id)];
}

using detail::live_slot;

// ---- buffers

// A buffer for `len` (1 to 65535) bytes and its capacity, or nullptr.
inline std::uint8_t *take_buffer(ThreadCache *tc, std::size_t len, std::uint32_t &capacity) noexcept {
    if (len > kLargestClass) {
        capacity = static_cast<std::uint32_t>(len);
        return static_cast<std::uint8_t *>(std::malloc(len));
    }
    std::uint32_t c = class_of(static_cast<std::uint32_t>(len));
    capacity = class_size(c);
#ifndef TALLOW_STORE_NO_BUFFER_CACHE
    if (tc != nullptr && tc->buffers[c] != nullptr) {
        void *b = tc->buffers[c];
        std::memcpy(&tc->buffers[c], b, sizeof(void *));
        --tc->buffer_count[c];
        return static_cast<std::uint8_t *>(b);
    }
#else
    (void)tc;
#endif
    return static_cast<std::uint8_t *>(std::malloc(capacity));
}

// Gives a string's buffer back: kept for the next string of its class, or freed.
inline void give_buffer(ThreadCache *tc, std::uint8_t *bytes, std::uint32_t capacity) noexcept {
    if (bytes == nullptr) return;
#ifndef TALLOW_STORE_NO_BUFFER_CACHE
    if (tc != nullptr && capacity <= kLargestClass) {
        std::uint32_t c = class_of(capacity);
        if (class_size(c) == capacity && tc->buffer_count[c] < kClassKeep[c]) {
            std::memcpy(bytes, &tc->buffers[c], sizeof(void *));
            tc->buffers[c] = bytes;
            ++tc->buffer_count[c];
            return;
        }
    }
#else
    (void)tc;
    (void)capacity;
#endif
    std::free(bytes);
}

void free_buffers(ThreadCache *tc) noexcept {
    for (std::uint32_t c = 0; c < kClasses; ++c)
        while (void *b = tc->buffers[c]) {
            std::memcpy(&tc->buffers[c], b, sizeof(void *));
            std::free(b);
        }
    std::fill(std::begin(tc->buffer_count), std::end(tc->buffer_count), 0u);
}

// ---- the pool and pages (all under the mutex)

// Gives the slot memory of an empty chunk, held by the caller, back to the system; reading
// it afterwards gives zeros, that is free slots.
void give_back(std::uint32_t id) noexcept {
    madvise(chunk_slots(id), kChunkBytes, MADV_DONTNEED);
    shared().held_chunks.fetch_sub(1, std::memory_order_relaxed);
}

// Puts an empty chunk into the pool.
void pool_chunk(std::uint32_t id) noexcept {
    Page *page = page_meta[page_of_chunk(id)].load(std::memory_order_relaxed);
    std::uint32_t c = chunk_in_page(id);
    page->leases[c].store(nullptr, std::memory_order_relaxed);
    page->state[c] |= kPooled;
    if (++page->pooled == kPageChunks) ++shared().free_pages;
    if ((page->state[c] & kQueued) != 0) return;
    try {
        shared().pool.push_back(id);
        page->state[c] |= kQueued;
    } catch (...) {
        // not queued: the chunk comes back when its page is taken up again
    }
}

// Takes a chunk out of the pool state (it is about to be issued or taken up with its page).
void unpool_chunk(Page *page, std::uint32_t c) noexcept {
    if ((page->state[c] & kPooled) == 0) return;
    page->state[c] &= static_cast<std::uint8_t>(~kPooled);
    if (page->pooled-- == kPageChunks) --shared().free_pages;
}

// Makes page `p`'s slot table and chunk records; false when memory runs out.
bool make_page(std::uint32_t p) noexcept {
    void *table = mmap(nullptr, kPageBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (table == MAP_FAILED) return false;
    auto *page = new (std::nothrow) Page{};
    if (page == nullptr) {
        munmap(table, kPageBytes);
        return false;
    }
    page_meta[p].store(page, std::memory_order_release);
    page_slots[p].store(static_cast<Slot *>(table), std::memory_order_release);
    return true;
}

// Moves the in-order hand-out to a page whose chunks are all in the pool, or to a new
// page; the chunks of the page left behind that were never handed out go to the pool.
// False when no page is free and no more may be made.
bool open_page() noexcept {
    for (; shared().current_page != 0 && shared().next_chunk < kPageChunks; ++shared().next_chunk)
        pool_chunk(shared().current_page * kPageChunks + shared().next_chunk);
    std::uint32_t target = 0;
    for (std::uint32_t p = 1; shared().free_pages > 0 && p <= shared().top_page && target == 0; ++p)
        if (page_meta[p].load(std::memory_order_relaxed)->pooled == kPageChunks) target = p;
    if (target != 0) {
        Page *page = page_meta[target].load(std::memory_order_relaxed);
        for (std::uint32_t c = 0; c < kPageChunks; ++c) unpool_chunk(page, c);
    } else {
        if (shared().top_page >= shared().page_limit || !make_page(shared().top_page + 1)) return false;
        target = ++shared().top_page;
    }
    shared().current_page = target;
    shared().next_chunk = 0;
    return true;
}

// Pools the chunks of adopted leases whose strings have all ended; looks at a few each time.
void sweep_adopted() noexcept {
    for (int n = 0; n < 4 && !shared().adopted.empty(); ++n) {
        if (shared().adopted_scan >= shared().adopted.size()) shared().adopted_scan = 0;
        Lease *l = shared().adopted[shared().adopted_scan];
        if (!empty(l)) {
            ++shared().adopted_scan;
            continue;
        }
        give_back(l->chunk_id);
        pool_chunk(l->chunk_id);
        delete l;
        shared().adopted[shared().adopted_scan] = shared().adopted.back();
        shared().adopted.pop_back();
    }
}

// An empty chunk for a thread: the oldest in the pool, else the next of the in-order page.
// 0 when the store is out of pages.
std::uint32_t take_chunk() noexcept {
    sweep_adopted();
    while (!shared().pool.empty()) {
        std::uint32_t id = shared().pool.front();
        shared().pool.pop_front();
        Page *page = page_meta[page_of_chunk(id)].load(std::memory_order_relaxed);
        std::uint32_t c = chunk_in_page(id);
        page->state[c] &= static_cast<std::uint8_t>(~kQueued);
        if ((page->state[c] & kPooled) == 0) continue;  // taken up with its page meanwhile
        unpool_chunk(page, c);
        shared().held_chunks.fetch_add(1, std::memory_order_relaxed);
        return id;
    }
    if (shared().next_chunk == kPageChunks && !open_page()) return 0;
    shared().held_chunks.fetch_add(1, std::memory_order_relaxed);
    return shared().current_page * kPageChunks + shared().next_chunk++;
}

// ---- a thread's chunks

thread_local ThreadCache *tls_cache __attribute__((tls_model("initial-exec"))) = nullptr;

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

// The calling thread's cache, made on first use; nullptr when memory runs out.
ThreadCache *cache() noexcept {
    if (ThreadCache *tc = tls_cache) return tc;
    auto *tc = new (std::nothrow) ThreadCache{};
    if (tc == nullptr) return nullptr;
    {
        std::lock_guard<std::mutex> guard(shared().mutex);
        tc->next_cache = shared().caches;
        if (shared().caches != nullptr) shared().caches->prev_cache = tc;
        shared().caches = tc;
    }
    tls_cache = tc;
    cache_owner.armed = true;  // its destructor retires the cache when the thread exits
    return tc;
}

void add_live(ThreadCache *tc, std::int64_t n) noexcept {
    tc->live.store(tc->live.load(std::memory_order_relaxed) + n, std::memory_order_relaxed);
}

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

// Ends a retired lease whose strings have all ended, holding its chunk back.
void recycle(ThreadCache *tc, Lease *l) noexcept {
    if (l->prev != nullptr) unlink_retired(tc, l);
    lease_entry(l->chunk_id).store(nullptr, std::memory_order_relaxed);
    std::uint32_t id = l->chunk_id;
    spare_lease(tc, l);
    hold_back(tc, id);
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

// Gives the thread a new current chunk, retiring the one it fills; false, with nothing
// changed, when the store is out of pages or memory.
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

// Issues `count` (1 to 256) slots of the current chunk as `kind`; the first handle, or 0.
HostString issue(ThreadCache *tc, std::uint32_t count, Kind kind) noexcept {
    if (kChunkSlots - tc->next < count && !refill(tc)) return 0;
    Slot *s = tc->slots + tc->next;
    HostString first = tc->base + 2 * tc->next;
    tc->next += count;
    for (std::uint32_t i = 0; i < count; ++i) s[i].kind = kind;
    add_live(tc, count);
    return first;
}

// Issues a run of more than one chunk's slots: whole chunks of one page, under leases
// retired at once.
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
        if (kPageChunks - shared().next_chunk < chunks && !open_page()) {
            for (std::uint32_t k = 0; k < chunks; ++k) spare_lease(tc, leases[k]);
            return 0;
        }
        first_id = shared().current_page * kPageChunks + shared().next_chunk;
        shared().next_chunk += chunks;
        shared().held_chunks.fetch_add(chunks, std::memory_order_relaxed);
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

// Counts the end of a string in chunk `id`.
void count_end(ThreadCache *tc, std::uint32_t id) noexcept {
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
            l->owner.store(nullptr, std::memory_order_relaxed);
            try {
                shared().adopted.push_back(l);
            } catch (...) {
                // the chunk stays out of the pool; its page is never taken up again
            }
        }
        for (; tc->delayed_size > 0; --tc->delayed_size) {
            give_back(tc->delayed[tc->delayed_head]);
            pool_chunk(tc->delayed[tc->delayed_head]);
            tc->delayed_head = (tc->delayed_head + 1) % kHeldChunks;
        }
        shared().exited_live += tc->live.load(std::memory_order_relaxed);
        if (tc->prev_cache != nullptr) tc->prev_cache->next_cache = tc->next_cache;
        else shared().caches = tc->next_cache;
        if (tc->next_cache != nullptr) tc->next_cache->prev_cache = tc->prev_cache;
    }
    free_buffers(tc);
    while (Lease *l = tc->spare) {
        tc->spare = l->next;
        delete l;
    }
    delete tc;
}

// Copies a new string's bytes: short ones, the common case of fields and words, as two
// overlapping fixed-size moves inline instead of a call.
inline void copy_in(std::uint8_t *to, const void *bytes, std::size_t len) noexcept {
    const auto *from = static_cast<const std::uint8_t *>(bytes);
    if (len >= 8 && len <= 16) {
        std::memcpy(to, from, 8);
        std::memcpy(to + len - 8, from + len - 8, 8);
    } else if (len >= 4 && len < 8) {
        std::memcpy(to, from, 4);
        std::memcpy(to + len - 4, from + len - 4, 4);
    } else if (len < 4) {
        for (std::size_t i = 0; i < len; ++i) to[i] = from[i];
    } else {
        std::memcpy(to, from, len);
    }
}

}  // namespace

HostString store_new(const void *bytes, std::size_t len, Kind kind) noexcept {
    if (len > kMaxLen || kind == Kind::Free) return 0;
    ThreadCache *tc = cache();
    if (tc == nullptr) return 0;
    std::uint8_t *copy = nullptr;
    std::uint32_t capacity = 0;
    if (len > 0) {
        copy = take_buffer(tc, len, capacity);
        if (copy == nullptr) return 0;
        if (bytes != nullptr) copy_in(copy, bytes, len);
        else std::memset(copy, 0, len);
    }
    HostString h = issue(tc, 1, kind);
    if (h == 0) {
        give_buffer(tc, copy, capacity);
        return 0;
    }
    Slot *s = tc->slots + (tc->next - 1);
    s->bytes = copy;
    s->capacity = capacity;
    s->len = static_cast<std::uint16_t>(len);
    return h;
}

HostString store_run(std::uint32_t count) noexcept {
    if (count == 0 || count > kPageSlots) return 0;
    ThreadCache *tc = cache();
    if (tc == nullptr) return 0;
    return count <= kChunkSlots ? issue(tc, count, Kind::Variable) : issue_long(tc, count);
}

void store_end(HostString h) noexcept {
    Slot *s = live_slot(h);
    if (s == nullptr) return;
    ThreadCache *tc = cache();
    give_buffer(tc, s->bytes, s->capacity);
    *s = Slot{};
    if (tc != nullptr) {
        add_live(tc, -1);
    } else {
        std::lock_guard<std::mutex> guard(shared().mutex);
        --shared().exited_live;
    }
    count_end(tc, (h >> 16) * kPageChunks + ((h & 0xFFFF) >> 1) / kChunkSlots);
}

bool store_assign(HostString h, const void *bytes, std::size_t len) noexcept {
    Slot *s = live_slot(h);
    if (s == nullptr || len > kMaxLen) return false;
    if (len <= s->capacity) {
        if (len > 0 && bytes != nullptr) std::memmove(s->bytes, bytes, len);  // the source may be these bytes
        else if (len > 0) std::memset(s->bytes, 0, len);
    } else {
        ThreadCache *tc = cache();
        std::uint32_t capacity = 0;
        std::uint8_t *fresh = take_buffer(tc, len, capacity);
        if (fresh == nullptr) return false;
        if (bytes != nullptr) std::memcpy(fresh, bytes, len);  // copied before the old bytes are released
        else std::memset(fresh, 0, len);
        give_buffer(tc, s->bytes, s->capacity);
        s->bytes = fresh;
        s->capacity = capacity;
    }
    s->len = static_cast<std::uint16_t>(len);
    return true;
}

void store_release(HostString h) noexcept {
    Slot *s = live_slot(h);
    if (s == nullptr) return;
    give_buffer(tls_cache, s->bytes, s->capacity);
    s->bytes = nullptr;
    s->capacity = 0;
    s->len = 0;
}

Kind store_kind(HostString h) noexcept {
    Slot *s = live_slot(h);
    return s == nullptr ? Kind::Free : s->kind;
}

bool store_page_exists(HostString h) noexcept {
    return page_slots[h >> 16].load(std::memory_order_acquire) != nullptr;
}

std::size_t store_live_count() noexcept {
    std::lock_guard<std::mutex> guard(shared().mutex);
    std::int64_t total = shared().exited_live;
    for (ThreadCache *tc = shared().caches; tc != nullptr; tc = tc->next_cache)
        total += tc->live.load(std::memory_order_relaxed);
    return static_cast<std::size_t>(total);
}

std::uint32_t store_page_count() noexcept {
    std::lock_guard<std::mutex> guard(shared().mutex);
    return shared().top_page;
}

std::size_t store_slot_bytes() noexcept {
    return shared().held_chunks.load(std::memory_order_relaxed) * kChunkBytes;
}

bool store_reset() noexcept {
    std::lock_guard<std::mutex> guard(shared().mutex);
    std::int64_t total = shared().exited_live;
    for (ThreadCache *tc = shared().caches; tc != nullptr; tc = tc->next_cache)
        total += tc->live.load(std::memory_order_relaxed);
    if (total != 0) return false;
    for (ThreadCache *tc = shared().caches; tc != nullptr; tc = tc->next_cache) {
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
    for (Lease *l : shared().adopted) delete l;
    shared().adopted.clear();
    shared().adopted_scan = 0;
    shared().pool.clear();
    for (std::uint32_t p = 1; p <= shared().top_page; ++p) {
        munmap(page_slots[p].load(std::memory_order_relaxed), kPageBytes);
        delete page_meta[p].load(std::memory_order_relaxed);
        page_slots[p].store(nullptr, std::memory_order_release);
        page_meta[p].store(nullptr, std::memory_order_release);
    }
    shared().top_page = 0;
    shared().current_page = 0;
    shared().next_chunk = kPageChunks;
    shared().free_pages = 0;
    shared().exited_live = 0;
    shared().held_chunks.store(0, std::memory_order_relaxed);
    return true;
}

void store_limit_pages(std::uint32_t pages) noexcept {
    std::lock_guard<std::mutex> guard(shared().mutex);
    shared().page_limit = pages == 0 || pages > kPages - 1 ? kPages - 1 : pages;
}

}  // namespace tallow::host
