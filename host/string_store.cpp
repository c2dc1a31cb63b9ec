// Slots in pages of 32768, each page a table of lazily made chunks. Ended slots wait in
// a queue before they are issued again, so that a freed handle keeps reading as empty
// for a good while instead of naming the next string at once. Runs come from the bump
// pointer only; a page whose strings have all ended is filled again from its start, so
// the store grows with the strings alive at once, not with the strings ever made.
#include "host/string_store.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <new>

namespace tallow::host {
namespace {

struct Slot {
    std::uint8_t *bytes = nullptr;
    std::uint32_t capacity = 0;
    std::uint16_t len = 0;
    Kind kind = Kind::Free;
    bool queued = false;  // its handle waits in the queue of ended slots
};

constexpr std::uint32_t kChunkSlots = 256;
constexpr std::uint32_t kPageChunks = kPageSlots / kChunkSlots;
constexpr std::uint32_t kPages = 65536;
constexpr std::size_t kReuseDelay = 4096;  // ended slots held back before reuse
constexpr std::size_t kMaxLen = 65535;

struct Chunk {
    Slot slots[kChunkSlots];
};
struct Page {
    std::atomic<Chunk *> chunks[kPageChunks] = {};
};

std::atomic<Page *> pages[kPages] = {};
std::atomic<std::size_t> live{0};

std::mutex table_mutex;                // guards everything below and slot kinds
std::uint32_t top_page = 0;            // highest page made; 0 before the first string
std::uint32_t current_page = 0;        // page being filled by the bump pointer
std::uint32_t next_slot = kPageSlots;  // next never-issued slot of current_page
std::uint32_t page_live[kPages] = {};  // live strings in each page
std::deque<HostString> ended;          // slots that may be issued again, oldest first;
                                       // entries are checked when taken (see reusable)

HostString handle_of(std::uint32_t page, std::uint32_t slot) {
    return static_cast<HostString>(page << 16 | slot << 1);
}

// The slot a handle names, or nullptr when its page, chunk or offset does not exist.
Slot *slot_of(HostString h) noexcept {
    std::uint32_t page = h >> 16, offset = h & 0xFFFF;
    if (page == 0 || (offset & 1) != 0) return nullptr;
    Page *p = pages[page].load(std::memory_order_acquire);
    if (p == nullptr) return nullptr;
    std::uint32_t index = offset >> 1;
    Chunk *c = p->chunks[index / kChunkSlots].load(std::memory_order_acquire);
    return c == nullptr ? nullptr : &c->slots[index % kChunkSlots];
}

// The live slot a handle names, or nullptr.
Slot *live_slot(HostString h) noexcept {
    Slot *s = slot_of(h);
    return s != nullptr && s->kind != Kind::Free ? s : nullptr;
}

// Makes sure the chunks of slots [first, first + count) of `page` exist. Needs the mutex.
bool ensure_chunks(std::uint32_t page, std::uint32_t first, std::uint32_t count) noexcept {
    Page *p = pages[page].load(std::memory_order_relaxed);
    for (std::uint32_t c = first / kChunkSlots; c <= (first + count - 1) / kChunkSlots; ++c) {
        if (p->chunks[c].load(std::memory_order_relaxed) != nullptr) continue;
        auto *chunk = new (std::nothrow) Chunk{};
        if (chunk == nullptr) return false;
        p->chunks[c].store(chunk, std::memory_order_release);
    }
    return true;
}

// Queues an ended slot once: a slot already waiting keeps its place. May throw
// std::bad_alloc, and then the slot waits for its page to be taken up again.
void enqueue(HostString h) {
    Slot *s = slot_of(h);
    if (s->queued) return;
    ended.push_back(h);
    s->queued = true;
}

// True when a queued slot may be issued: it is free, and not ahead of the bump pointer
// of the page being filled (a page taken up again is issued from its start).
bool reusable(HostString h) noexcept {
    Slot *s = slot_of(h);
    std::uint32_t page = h >> 16, index = (h & 0xFFFF) >> 1;
    return s != nullptr && s->kind == Kind::Free && (page != current_page || index < next_slot);
}

// The oldest queued slot that may be issued, or 0; stale entries are dropped on the way.
HostString take_ended() noexcept {
    while (!ended.empty()) {
        HostString h = ended.front();
        ended.pop_front();
        slot_of(h)->queued = false;
        if (reusable(h)) return h;
    }
    return 0;
}

// Moves the bump pointer to a page with no live string, or to a new page when none has
// emptied; the unissued rest of the page left behind goes to the queue. Taking up dead
// pages again keeps a program that makes and ends runs from growing the store without end.
bool open_page() noexcept {
    std::uint32_t target = 0;
    for (std::uint32_t p = 1; p <= top_page && target == 0; ++p)
        if (p != current_page && page_live[p] == 0) target = p;
    if (target == 0) {
        if (top_page + 1 >= kPages) return false;
        auto *fresh = new (std::nothrow) Page{};
        if (fresh == nullptr) return false;
        target = ++top_page;
        pages[target].store(fresh, std::memory_order_release);
    }
    try {
        for (; current_page != 0 && next_slot < kPageSlots; ++next_slot)
            if (ensure_chunks(current_page, next_slot, 1)) enqueue(handle_of(current_page, next_slot));
    } catch (...) {
        // a slot that finds no place in the queue waits for its page to be taken up again
    }
    current_page = target;
    next_slot = 0;
    return true;
}

// Issues `count` consecutive slots of one page as `kind`; the first handle, or 0.
// A single slot comes from the queue once enough ended slots wait there, runs and other
// single slots from the bump pointer. Needs the mutex.
HostString issue(std::uint32_t count, Kind kind) noexcept {
    HostString first = count == 1 && ended.size() > kReuseDelay ? take_ended() : 0;
    if (first == 0) {
        bool room = kPageSlots - next_slot >= count || open_page();
        if (!room && count == 1) first = take_ended();  // out of pages: any ended slot
        if (!room && first == 0) return 0;
        if (room) {
            if (!ensure_chunks(current_page, next_slot, count)) return 0;
            first = handle_of(current_page, next_slot);
            next_slot += count;
        }
    }
    for (std::uint32_t i = 0; i < count; ++i) slot_of(first + 2 * i)->kind = kind;
    page_live[first >> 16] += count;
    live.fetch_add(count, std::memory_order_relaxed);
    return first;
}

}  // namespace

HostString store_new(const void *bytes, std::size_t len, Kind kind) noexcept {
    if (len > kMaxLen || kind == Kind::Free) return 0;
    std::uint8_t *copy = nullptr;
    if (len > 0) {
        copy = static_cast<std::uint8_t *>(bytes != nullptr ? std::malloc(len) : std::calloc(len, 1));
        if (copy == nullptr) return 0;
        if (bytes != nullptr) std::memcpy(copy, bytes, len);
    }
    HostString h;
    {
        std::lock_guard<std::mutex> guard(table_mutex);
        h = issue(1, kind);
    }
    if (h == 0) {
        std::free(copy);
        return 0;
    }
    Slot *s = slot_of(h);
    s->bytes = copy;
    s->capacity = static_cast<std::uint32_t>(len);
    s->len = static_cast<std::uint16_t>(len);
    return h;
}

HostString store_run(std::uint32_t count) noexcept {
    if (count == 0 || count > kPageSlots) return 0;
    std::lock_guard<std::mutex> guard(table_mutex);
    return issue(count, Kind::Variable);
}

void store_end(HostString h) noexcept {
    std::lock_guard<std::mutex> guard(table_mutex);
    Slot *s = live_slot(h);
    if (s == nullptr) return;
    std::free(s->bytes);
    bool queued = s->queued;
    *s = Slot{};
    s->queued = queued;
    --page_live[h >> 16];
    live.fetch_sub(1, std::memory_order_relaxed);
    try {
        enqueue(h);
    } catch (...) {
        // the slot waits for its page to be taken up again
    }
}

bool store_assign(HostString h, const void *bytes, std::size_t len) noexcept {
    Slot *s = live_slot(h);
    if (s == nullptr || len > kMaxLen) return false;
    if (len <= s->capacity) {
        if (len > 0) std::memmove(s->bytes, bytes, len);  // the source may be these bytes
    } else {
        auto *fresh = static_cast<std::uint8_t *>(std::malloc(len));
        if (fresh == nullptr) return false;
        std::memcpy(fresh, bytes, len);  // copied before the old bytes are released
        std::free(s->bytes);
        s->bytes = fresh;
        s->capacity = static_cast<std::uint32_t>(len);
    }
    s->len = static_cast<std::uint16_t>(len);
    return true;
}

void store_release(HostString h) noexcept {
    Slot *s = live_slot(h);
    if (s == nullptr) return;
    std::free(s->bytes);
    s->bytes = nullptr;
    s->capacity = 0;
    s->len = 0;
}

std::uint16_t store_len(HostString h) noexcept {
    Slot *s = live_slot(h);
    return s == nullptr ? 0 : s->len;
}

std::uint8_t *store_data(HostString h) noexcept {
    Slot *s = live_slot(h);
    return s == nullptr || s->len == 0 ? nullptr : s->bytes;
}

Kind store_kind(HostString h) noexcept {
    Slot *s = live_slot(h);
    return s == nullptr ? Kind::Free : s->kind;
}

bool store_page_exists(HostString h) noexcept {
    std::uint32_t page = h >> 16;
    return page != 0 && pages[page].load(std::memory_order_acquire) != nullptr;
}

std::size_t store_live_count() noexcept { return live.load(std::memory_order_relaxed); }

std::uint32_t store_page_count() noexcept {
    std::lock_guard<std::mutex> guard(table_mutex);
    return top_page;
}

}  // namespace tallow::host
