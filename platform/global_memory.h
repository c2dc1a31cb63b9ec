// Global memory blocks: the stand-in for the kernel's moveable global memory.
//
// The record family takes private buffers as blocks (allocate, lock, unlock, free), and
// finds the block that holds a host record to learn where that record's memory ends.
// Blocks never move here, so a locked pointer stays valid until the block is freed;
// callers still lock before use and unlock after, as the interface requires.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/faults.h"
#include "platform/host_block_registry.h"

namespace tallow::platform {

// A block: visible here so that locking and reading one, done several times per record
// call, cost no call.
struct MemBlock {
    std::uint8_t *data;
    std::size_t size;
    unsigned locks;
    std::size_t capacity;  // bytes allocated at data
    MemBlock *next;        // in a thread's cache of freed blocks
};
using MemHandle = MemBlock *;

enum : unsigned {
    kMemMoveable = 0x0002,  // accepted for fidelity; blocks never move
    kMemZeroInit = 0x0040,  // the block's bytes start as zero
};

// A block of `size` bytes (0 to 16 MiB), or nullptr when memory runs out or an
// arranged TALLOW_FAULT_MEM_ALLOC fails this call. Without kMemZeroInit the bytes are
// indeterminate. The caller owns the block and ends it with global_free.
MemHandle global_alloc(unsigned flags, std::size_t size) noexcept;

// The block's first byte, or nullptr for a null handle or an arranged
// TALLOW_FAULT_MEM_LOCK. Every successful lock is paired with global_unlock.
inline void *global_lock(MemHandle block) noexcept {
    if (block == nullptr || fault_due(TALLOW_FAULT_MEM_LOCK)) return nullptr;
    ++block->locks;
    return block->data;
}

// Undoes one global_lock; extra unlocks are ignored.
inline void global_unlock(MemHandle block) noexcept {
    if (block != nullptr && block->locks > 0) --block->locks;
}

// Ends a block of global_alloc; nullptr is ignored.
void global_free(MemHandle block) noexcept;

// The live host block (one of tallow_block_new) that holds `address`, or nullptr.
// This is how an address handed in by a program is checked: only memory inside such a
// block may be read and written by the record family.
inline MemHandle global_handle(const void *address) noexcept { return registry_find(address); }

// The size in bytes of a block; 0 for nullptr.
inline std::size_t global_size(MemHandle block) noexcept { return block == nullptr ? 0 : block->size; }

// The first byte of a block without locking it (for host blocks, whose base is fixed).
inline std::uint8_t *global_base(MemHandle block) noexcept { return block == nullptr ? nullptr : block->data; }

// Blocks of global_alloc not yet freed, over all threads: for leak checks in tests.
std::size_t global_live_count() noexcept;

// Owns a block for one scope and frees it on every path out of that scope.
class ScopedBlock {
public:
    ScopedBlock(unsigned flags, std::size_t size) noexcept : block_(global_alloc(flags, size)) {}
    ~ScopedBlock() { global_free(block_); }
    ScopedBlock(const ScopedBlock &) = delete;
    ScopedBlock &operator=(const ScopedBlock &) = delete;
    MemHandle get() const noexcept { return block_; }
    explicit operator bool() const noexcept { return block_ != nullptr; }

private:
    MemHandle block_;
};

// Holds one lock on a block for one scope; data() is nullptr when the lock failed.
class ScopedLock {
public:
    explicit ScopedLock(MemHandle block) noexcept
        : block_(block), data_(static_cast<std::uint8_t *>(global_lock(block))) {}
    ~ScopedLock() {
        if (data_ != nullptr) global_unlock(block_);
    }
    ScopedLock(const ScopedLock &) = delete;
    ScopedLock &operator=(const ScopedLock &) = delete;
    std::uint8_t *data() const noexcept { return data_; }
    explicit operator bool() const noexcept { return data_ != nullptr; }

private:
    MemHandle block_;
    std::uint8_t *data_;
};

}  // namespace tallow::platform
