// The registry of host blocks: which live block of tallow_block_new holds an address.
//
// Looked up on every host-record check, from any number of threads at once, without a
// lock and without writing shared memory; changed only when a program makes or ends a
// host block.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tallow::platform {

struct MemBlock;

// Enters a block of `size` (1 to 65536) bytes at `base`; false, with nothing entered,
// when memory runs out.
bool registry_add(MemBlock *block, const std::uint8_t *base, std::size_t size) noexcept;

// Removes the block entered at `base` and returns it; nullptr when no block starts there.
MemBlock *registry_remove(const void *base) noexcept;

// The entered block whose bytes hold `address`, or nullptr.
MemBlock *registry_find(const void *address) noexcept;

}  // namespace tallow::platform
