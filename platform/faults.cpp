// Per-thread countdowns behind tallow_fail_call: a test arms a service, and the nth call
// of that service made by an export on the same thread fails.
#include "platform/faults.h"

#include <array>

namespace tallow::platform {
namespace {

constexpr std::array<TallowFault, 5> kServices = {TALLOW_FAULT_MEM_ALLOC, TALLOW_FAULT_MEM_LOCK,
                                                  TALLOW_FAULT_STR_NEW, TALLOW_FAULT_STR_ASSIGN,
                                                  TALLOW_FAULT_STR_TEMP};

// Calls left before the armed call of each service; 0 means disarmed.
thread_local std::array<unsigned, kServices.size()> countdown{};

// Recounts the armed services after a change of `countdown`.
void recount() noexcept {
    unsigned n = 0;
    for (unsigned left : countdown) n += left != 0 ? 1 : 0;
    armed_faults = n;
}

// The countdown slot of a service, or nullptr for a value that names none.
unsigned *slot_of(TallowFault service) noexcept {
    for (std::size_t i = 0; i < kServices.size(); ++i)
        if (kServices[i] == service) return &countdown[i];
    return nullptr;
}

}  // namespace

thread_local constinit unsigned armed_faults = 0;

bool fault_counted(TallowFault service) noexcept {
    unsigned *left = slot_of(service);
    if (left == nullptr || *left == 0) return false;
    if (--*left != 0) return false;
    recount();
    return true;
}

}  // namespace tallow::platform

extern "C" void tallow_fail_call(enum TallowFault service, unsigned nth) {
    if (unsigned *left = tallow::platform::slot_of(service)) *left = nth;
    tallow::platform::recount();
}

extern "C" void tallow_fail_clear(void) {
    tallow::platform::countdown.fill(0);
    tallow::platform::armed_faults = 0;
}
