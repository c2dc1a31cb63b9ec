/*
 * Stores each thread's own lock depth, changed by the header's inline functions.
 */
#include "platform/segment_lock.h"

namespace tallow::platform {

thread_local constinit int segment_depth = 0;

}  // namespace tallow::platform
