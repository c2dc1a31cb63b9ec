// The store's services (string_store.h) over its parts: a thread's chunks issue the slots
// (store_chunks.h), the buffers hold the bytes (buffer_cache.h), the pages hold the slot
// tables and the pool (store_pages.h). Making, changing and ending a string take no lock.
#include "host/string_store.h"

#include <cstring>
#include <mutex>

#include "host/buffer_cache.h"
#include "host/store_chunks.h"
#include "host/store_pages.h"

namespace tallow::host {

using namespace detail;

namespace {

constexpr std::size_t kMaxLen = 65535;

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
        copy = take_buffer(&tc->buffers, len, capacity);
        if (copy == nullptr) return 0;
        if (bytes != nullptr) copy_in(copy, bytes, len);
        else std::memset(copy, 0, len);
    }
    HostString h = issue(tc, 1, kind);
    if (h == 0) {
        give_buffer(&tc->buffers, copy, capacity);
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
    give_buffer(buffers_of(tc), s->bytes, s->capacity);
    *s = Slot{};
    if (tc != nullptr) add_live(tc, -1);
    else count_cacheless_end();
    count_end(tc, chunk_of(h));
}

bool store_assign(HostString h, const void *bytes, std::size_t len) noexcept {
    Slot *s = live_slot(h);
    if (s == nullptr || len > kMaxLen) return false;
    if (len <= s->capacity) {
        if (len > 0 && bytes != nullptr) std::memmove(s->bytes, bytes, len);  // the source may be these bytes
        else if (len > 0) std::memset(s->bytes, 0, len);
    } else {
        BufferCache *buffers = buffers_of(cache());
        std::uint32_t capacity = 0;
        std::uint8_t *fresh = take_buffer(buffers, len, capacity);
        if (fresh == nullptr) return false;
        if (bytes != nullptr) std::memcpy(fresh, bytes, len);  // copied before the old bytes are released
        else std::memset(fresh, 0, len);
        give_buffer(buffers, s->bytes, s->capacity);
        s->bytes = fresh;
        s->capacity = capacity;
    }
    // Written only when it changes: the slots of strings that one thread made lie side by
    // side, and other threads writing their own strings' unchanged slots would contend
    // for the lines they share.
    if (s->len != len) s->len = static_cast<std::uint16_t>(len);
    return true;
}

void store_release(HostString h) noexcept {
    Slot *s = live_slot(h);
    if (s == nullptr) return;
    give_buffer(buffers_of(tls_cache), s->bytes, s->capacity);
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
    return static_cast<std::size_t>(live_total());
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
    if (live_total() != 0) return false;
    reset_threads();
    reset_pages();
    return true;
}

void store_limit_pages(std::uint32_t pages) noexcept {
    std::lock_guard<std::mutex> guard(shared().mutex);
    shared().page_limit = pages == 0 || pages > kPages - 1 ? kPages - 1 : pages;
}

}  // namespace tallow::host
