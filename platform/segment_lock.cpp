#include "platform/segment_lock.h"

namespace tallow::platform {
namespace {
thread_local int depth = 0;
}

void lock_segment() noexcept { ++depth; }
void unlock_segment() noexcept { --depth; }
int segment_lock_depth() noexcept { return depth; }

}  // namespace tallow::platform
