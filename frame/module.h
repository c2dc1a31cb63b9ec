// The module frame: load and unload routines and the module's own strings.
#pragma once

#include <cstdint>

namespace tallow::frame {

inline constexpr const char *kModuleName = "TALLOW11";
inline constexpr const char *kModuleDescription = "Tallow Tools for VB.";

// The module's string table; string 1 is the only one. nullptr for any other number.
const char *module_string(int id) noexcept;

// Prepares the module's local heap of `heap_size` bytes at `start` in its data segment,
// leaving the segment locked once. 0 when the heap does not fit the 64 KiB segment.
int local_init(std::uint16_t segment, std::uint32_t start, std::uint32_t heap_size) noexcept;

// Records the instance handle; with a heap, releases the lock that local_init left.
// Returns 1: the load succeeds.
int LibMain(std::uint16_t instance, std::uint16_t data_segment, std::uint32_t heap_size,
            const char *command_line) noexcept;

// The entry routine the loader calls: prepares the local heap when there is one
// (0, a failed load, when that fails) and then returns what LibMain gives.
int lib_entry(std::uint16_t instance, std::uint16_t data_segment, std::uint32_t heap_size,
              const char *command_line) noexcept;

// The instance handle that LibMain recorded.
std::uint16_t module_instance() noexcept;

}  // namespace tallow::frame
