// The data-segment lock: the record functions that take memory blocks hold it for the
// length of a call. Here it is a per-thread depth, so tests can check that every path
// out of a call releases what it took; taking and releasing it is one thread-local add.
#pragma once

namespace tallow::platform {

// This thread's locks not yet released.
extern thread_local constinit int segment_depth __attribute__((tls_model("initial-exec")));

inline void lock_segment() noexcept { ++segment_depth; }    // LockSegment(-1): one level deeper
inline void unlock_segment() noexcept { --segment_depth; }  // UnlockSegment(-1): one level back
inline int segment_lock_depth() noexcept { return segment_depth; }

// Holds the data-segment lock for one scope.
class SegmentLock {
public:
    SegmentLock() noexcept { lock_segment(); }
    ~SegmentLock() { unlock_segment(); }
    SegmentLock(const SegmentLock &) = delete;
    SegmentLock &operator=(const SegmentLock &) = delete;
};

}  // namespace tallow::platform
