#include "cli/streams/line_op.h"

#include <charconv>

namespace tallow::cli {

void OutBytes::grow(std::size_t n) {
    std::size_t capacity = capacity_ < 4096 ? 4096 : capacity_;
    while (capacity - size_ < n) capacity *= 2;
    std::unique_ptr<char[]> bigger(new char[capacity]);
    if (size_ != 0) std::memcpy(bigger.get(), data_.get(), size_);
    data_ = std::move(bigger);
    capacity_ = capacity;
}

void OutBytes::append_number(long value) {
    char *at = room(24);
    commit(static_cast<std::size_t>(std::to_chars(at, at + 24, value).ptr - at));
}

}  // namespace tallow::cli
