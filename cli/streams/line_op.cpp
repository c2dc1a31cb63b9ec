#include "cli/streams/line_op.h"

#include <sys/mman.h>

#include <charconv>
#include <cstdlib>
#include <new>

namespace tallow::cli {

namespace {

// Buffers from this size on are laid in huge pages where the system allows: a part's
// output of several MiB would otherwise take a page fault for every 4 KiB written.
constexpr std::size_t kHugePage = std::size_t{2} << 20;

// `capacity` bytes (a power of two, at least 4096) of uninitialised memory, for free().
char *allocate(std::size_t capacity) {
    void *p = capacity >= kHugePage ? std::aligned_alloc(kHugePage, capacity) : std::malloc(capacity);
    if (p == nullptr) throw std::bad_alloc();
    if (capacity >= kHugePage) ::madvise(p, capacity, MADV_HUGEPAGE);  // advice only: no failure matters
    return static_cast<char *>(p);
}

}  // namespace

void OutBytes::Release::operator()(char *p) const noexcept { std::free(p); }

void OutBytes::grow(std::size_t n) {
    std::size_t capacity = capacity_ < 4096 ? 4096 : capacity_;
    while (capacity - size_ < n) capacity *= 2;
    std::unique_ptr<char[], Release> bigger(allocate(capacity));
    if (size_ != 0) std::memcpy(bigger.get(), data_.get(), size_);
    data_ = std::move(bigger);
    capacity_ = capacity;
}

void OutBytes::append_number(long value) {
    char *at = room(24);
    commit(static_cast<std::size_t>(std::to_chars(at, at + 24, value).ptr - at));
}

}  // namespace tallow::cli
