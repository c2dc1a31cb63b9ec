// Load and unload. The library keeps no state between calls: the only global value is the
// instance handle recorded at load, which no export reads.
#include "frame/module.h"

#include "platform/segment_lock.h"
#include "tallow11/tallow11.h"

namespace tallow::frame {
namespace {

constexpr std::uint32_t kSegmentSize = 65536;
constexpr std::uint32_t kHeapSize = 256;  // asked of the loader; no export uses it
std::uint16_t instance_handle = 0;

// Runs the entry routine when the shared library or a program holding this file loads.
__attribute__((constructor)) void on_load() { lib_entry(1, 1, kHeapSize, ""); }

}  // namespace

const char *module_string(int id) noexcept { return id == 1 ? "tallow" : nullptr; }

int local_init(std::uint16_t, std::uint32_t start, std::uint32_t heap_size) noexcept {
    if (start > kSegmentSize || heap_size > kSegmentSize - start) return 0;
    platform::lock_segment();
    return 1;
}

int LibMain(std::uint16_t instance, std::uint16_t, std::uint32_t heap_size, const char *) noexcept {
    instance_handle = instance;
    if (heap_size != 0) platform::unlock_segment();
    return 1;
}

int lib_entry(std::uint16_t instance, std::uint16_t data_segment, std::uint32_t heap_size,
              const char *command_line) noexcept {
    if (heap_size != 0 && local_init(data_segment, 0, heap_size) == 0) return 0;
    return LibMain(instance, data_segment, heap_size, command_line);
}

std::uint16_t module_instance() noexcept { return instance_handle; }

}  // namespace tallow::frame

extern "C" int16_t WEP(int16_t) { return 1; }

extern "C" int16_t ___EXPORTEDSTUB(void) { return 0; }

extern "C" const char *tallow_version(void) { return TALLOW11_VERSION_STRING; }
