// Global memory blocks over the C heap, with a per-thread cache of freed blocks; the
// program's host blocks are entered in the registry so that an address can be traced to
// the block that holds it.
#include "platform/global_memory.h"

#include <atomic>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

#include "platform/faults.h"
#include "platform/host_block_registry.h"
#include "tallow11/tallow11.h"

namespace tallow::platform {

namespace {

constexpr std::size_t kMaxBlock = std::size_t{16} << 20;
constexpr std::size_t kMaxHostBlock = 65536;

// A block of `size` bytes in `capacity` (at least one byte is reserved so that every block
// has an address), or nullptr when memory runs out.
MemBlock *make_block(std::size_t size, std::size_t capacity, bool zeroed) noexcept {
    if (size > kMaxBlock) return nullptr;
    auto *block = new (std::nothrow) MemBlock{nullptr, size, 0, capacity == 0 ? 1 : capacity, nullptr};
    if (block == nullptr) return nullptr;
    block->data = static_cast<std::uint8_t *>(zeroed ? std::calloc(block->capacity, 1) : std::malloc(block->capacity));
    if (block->data == nullptr) {
        delete block;
        return nullptr;
    }
    return block;
}

MemBlock *make_block(std::size_t size, bool zeroed) noexcept { return make_block(size, size, zeroed); }

void end_block(MemBlock *block) noexcept {
    std::free(block->data);
    delete block;
}

// Each thread keeps the blocks of global_alloc that it frees, a few of each size class,
// for its next blocks: the record functions take a private buffer on every call. Each
// thread also counts its blocks alive, so that no shared counter is written per block.
// Sanitizer builds take every block from the C heap, so that misuse of one is caught.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TALLOW_NO_BLOCK_CACHE 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define TALLOW_NO_BLOCK_CACHE 1
#endif

constexpr std::size_t kCacheClasses = 5;  // 256 bytes, 1, 4, 16 and 64 KiB
[[maybe_unused]] constexpr unsigned kKeepPerClass = 4;

// The smallest class whose blocks hold `size` bytes; kCacheClasses when none does.
[[maybe_unused]] std::size_t cache_class(std::size_t size) noexcept {
    if (size <= 256) return 0;
    auto c = static_cast<std::size_t>(std::bit_width(size - 1) - 7) / 2;
    return c < kCacheClasses ? c : kCacheClasses;
}

struct BlockCache {
    MemBlock *blocks[kCacheClasses] = {};
    unsigned count[kCacheClasses] = {};
    std::atomic<std::int64_t> live{0};
    BlockCache *prev = nullptr, *next = nullptr;
};

// All threads' caches, for the count of live blocks; made once and never destroyed.
struct Caches {
    std::mutex mutex;
    BlockCache *first = nullptr;
    std::int64_t exited_live = 0;
};
Caches &caches() noexcept {
    static Caches *c = new Caches;
    return *c;
}

thread_local BlockCache *tls_blocks __attribute__((tls_model("initial-exec"))) = nullptr;

// Frees a thread's cached blocks and keeps its count when the thread exits.
void retire_blocks(BlockCache *cache) noexcept {
    for (std::size_t c = 0; c < kCacheClasses; ++c)
        while (MemBlock *b = cache->blocks[c]) {
            cache->blocks[c] = b->next;
            end_block(b);
        }
    {
        std::lock_guard<std::mutex> guard(caches().mutex);
        caches().exited_live += cache->live.load(std::memory_order_relaxed);
        if (cache->prev != nullptr) cache->prev->next = cache->next;
        else caches().first = cache->next;
        if (cache->next != nullptr) cache->next->prev = cache->prev;
    }
    delete cache;
}

struct BlockCacheOwner {
    bool armed = false;
    BlockCacheOwner() = default;
    BlockCacheOwner(const BlockCacheOwner &) = delete;
    BlockCacheOwner &operator=(const BlockCacheOwner &) = delete;
    ~BlockCacheOwner() {
        if (tls_blocks != nullptr) retire_blocks(tls_blocks);
        tls_blocks = nullptr;
    }
};
thread_local BlockCacheOwner block_cache_owner;

// Makes the calling thread's cache; nullptr when memory runs out.
[[gnu::noinline]] BlockCache *make_block_cache() noexcept {
    auto *cache = new (std::nothrow) BlockCache{};
    if (cache == nullptr) return nullptr;
    {
        std::lock_guard<std::mutex> guard(caches().mutex);
        cache->next = caches().first;
        if (cache->next != nullptr) cache->next->prev = cache;
        caches().first = cache;
    }
    tls_blocks = cache;
    block_cache_owner.armed = true;  // its destructor retires the cache when the thread exits
    return cache;
}

// The calling thread's cache, made on first use; nullptr when memory runs out.
inline BlockCache *block_cache() noexcept {
    if (BlockCache *cache = tls_blocks) return cache;
    return make_block_cache();
}

// Counts blocks made or ended by a thread without a cache of its own, under the mutex.
[[gnu::noinline]] void count_shared(std::int64_t n) noexcept {
    std::lock_guard<std::mutex> guard(caches().mutex);
    caches().exited_live += n;
}

// Counts blocks made (n = 1) or ended (n = -1) by this thread.
inline void count_block(BlockCache *cache, std::int64_t n) noexcept {
    if (cache == nullptr) return count_shared(n);
    cache->live.store(cache->live.load(std::memory_order_relaxed) + n, std::memory_order_relaxed);
}

}  // namespace

MemHandle global_alloc(unsigned flags, std::size_t size) noexcept {
    if (fault_due(TALLOW_FAULT_MEM_ALLOC)) return nullptr;
    bool zeroed = (flags & kMemZeroInit) != 0;
    BlockCache *cache = block_cache();
    MemBlock *block = nullptr;
#ifndef TALLOW_NO_BLOCK_CACHE
    std::size_t c = cache_class(size);
    if (c < kCacheClasses && cache != nullptr && cache->blocks[c] != nullptr) {  // a freed block of the class
        block = cache->blocks[c];
        cache->blocks[c] = block->next;
        --cache->count[c];
        block->size = size;
        block->locks = 0;
        if (zeroed) std::memset(block->data, 0, size);
    } else if (c < kCacheClasses) {  // a new one, as large as its class, to be kept when freed
        block = make_block(size, std::size_t{256} << (2 * c), zeroed);
    }
#endif
    if (block == nullptr) block = make_block(size, zeroed);  // exact, so that sanitizers see its end
    if (block != nullptr) count_block(cache, 1);
    return block;
}

void global_free(MemHandle block) noexcept {
    if (block == nullptr) return;
    BlockCache *cache = block_cache();
    count_block(cache, -1);
#ifndef TALLOW_NO_BLOCK_CACHE
    std::size_t c = cache_class(block->capacity);
    if (cache != nullptr && c < kCacheClasses && block->capacity == std::size_t{256} << (2 * c) &&
        cache->count[c] < kKeepPerClass) {
        block->next = cache->blocks[c];
        cache->blocks[c] = block;
        ++cache->count[c];
        return;
    }
#endif
    end_block(block);
}

std::size_t global_live_count() noexcept {
    std::lock_guard<std::mutex> guard(caches().mutex);
    std::int64_t total = caches().exited_live;
    for (BlockCache *c = caches().first; c != nullptr; c = c->next) total += c->live.load(std::memory_order_relaxed);
    return static_cast<std::size_t>(total);
}

}  // namespace tallow::platform

using tallow::platform::MemBlock;

extern "C" void *tallow_block_new(size_t size) {
    if (size == 0 || size > tallow::platform::kMaxHostBlock) return nullptr;
    MemBlock *block = tallow::platform::make_block(size, true);
    if (block == nullptr) return nullptr;
    if (!tallow::platform::registry_add(block, block->data, size)) {
        tallow::platform::end_block(block);
        return nullptr;
    }
    return block->data;
}

extern "C" void tallow_block_free(void *address) {
    if (address == nullptr) return;
    if (MemBlock *block = tallow::platform::registry_remove(address)) tallow::platform::end_block(block);
}
