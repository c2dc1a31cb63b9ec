// The data-segment lock: the record functions that take memory blocks hold it for the
// length of a call. Here it is a per-thread depth, so tests can check that every path
// out of a call releases what it took.
#pragma once

namespace tallow::platform {

void lock_segment() noexcept;    // LockSegment(-1): one level deeper
void unlock_segment() noexcept;  // UnlockSegment(-1): one level back
int segment_lock_depth() noexcept;  // this thread's locks not yet released

// Holds the data-segment lock for one scope.
class SegmentLock {
public:
    SegmentLock() noexcept { lock_segment(); }
    ~SegmentLock() { unlock_segment(); }
    SegmentLock(const SegmentLock &) = delete;
    SegmentLock &operator=(const SegmentLock &) = delete;
};

}  // namespace tallow::platform
