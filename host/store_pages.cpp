// The store's pages and pool of empty chunks: making and taking up pages, pooling and
// taking chunks, adopting the chunks of exited threads. Everything here but give_back runs
// under the store's mutex; the threads' side is in store_chunks.cpp.
#include "host/store_pages.h"

#include <sys/mman.h>

#include <new>

namespace tallow::host {

std::atomic<detail::Slot *> detail::page_slots[65536] = {};

namespace detail {

std::atomic<Page *> page_meta[kPages] = {};

Shared &shared() noexcept {
    static Shared *state = new Shared;
    return *state;
}

namespace {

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

}  // namespace

void give_back(std::uint32_t id) noexcept {
    madvise(chunk_slots(id), kChunkBytes, MADV_DONTNEED);
    shared().held_chunks.fetch_sub(1, std::memory_order_relaxed);
}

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

std::uint32_t take_run(std::uint32_t chunks) noexcept {
    if (kPageChunks - shared().next_chunk < chunks && !open_page()) return 0;
    std::uint32_t first = shared().current_page * kPageChunks + shared().next_chunk;
    shared().next_chunk += chunks;
    shared().held_chunks.fetch_add(chunks, std::memory_order_relaxed);
    return first;
}

void adopt(Lease *l) noexcept {
    l->owner.store(nullptr, std::memory_order_relaxed);
    try {
        shared().adopted.push_back(l);
    } catch (...) {
        // the chunk stays out of the pool; its page is never taken up again
    }
}

void reset_pages() noexcept {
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
    shared().held_chunks.store(0, std::memory_order_relaxed);
}

}  // namespace detail
}  // namespace tallow::host
