// Global memory blocks over the C heap; the program's host blocks are entered in the
// registry so that an address can be traced to the block that holds it.
#include "platform/global_memory.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/faults.h"
#include "platform/host_block_registry.h"
#include "tallow11/tallow11.h"

namespace tallow::platform {

struct MemBlock {
    std::uint8_t *data;
    std::size_t size;
    unsigned locks;
};

namespace {

constexpr std::size_t kMaxBlock = std::size_t{16} << 20;
constexpr std::size_t kMaxHostBlock = 65536;

std::atomic<std::size_t> live_blocks{0};

// A block of `size` bytes (at least one byte is reserved so that every block has an
// address), or nullptr when memory runs out.
MemBlock *make_block(std::size_t size, bool zeroed) noexcept {
    if (size > kMaxBlock) return nullptr;
    auto *block = new (std::nothrow) MemBlock{nullptr, size, 0};
    if (block == nullptr) return nullptr;
    std::size_t bytes = size == 0 ? 1 : size;
    block->data = static_cast<std::uint8_t *>(zeroed ? std::calloc(bytes, 1) : std::malloc(bytes));
    if (block->data == nullptr) {
        delete block;
        return nullptr;
    }
    return block;
}

void end_block(MemBlock *block) noexcept {
    std::free(block->data);
    delete block;
}

}  // namespace

MemHandle global_alloc(unsigned flags, std::size_t size) noexcept {
    if (fault_due(TALLOW_FAULT_MEM_ALLOC)) return nullptr;
    MemBlock *block = make_block(size, (flags & kMemZeroInit) != 0);
    if (block != nullptr) live_blocks.fetch_add(1, std::memory_order_relaxed);
    return block;
}

void *global_lock(MemHandle block) noexcept {
    if (block == nullptr || fault_due(TALLOW_FAULT_MEM_LOCK)) return nullptr;
    ++block->locks;
    return block->data;
}

void global_unlock(MemHandle block) noexcept {
    if (block != nullptr && block->locks > 0) --block->locks;
}

void global_free(MemHandle block) noexcept {
    if (block == nullptr) return;
    end_block(block);
    live_blocks.fetch_sub(1, std::memory_order_relaxed);
}

MemHandle global_handle(const void *address) noexcept { return registry_find(address); }

std::size_t global_size(MemHandle block) noexcept { return block == nullptr ? 0 : block->size; }

std::uint8_t *global_base(MemHandle block) noexcept { return block == nullptr ? nullptr : block->data; }

std::size_t global_live_count() noexcept { return live_blocks.load(std::memory_order_relaxed); }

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
