#include "fields/kernels/occurrence_scan.h"

#include <cstring>

namespace tallow::fields {

std::size_t next_occurrence(std::string_view text, std::string_view pattern, std::size_t from) noexcept {
    if (from >= text.size()) return npos;
    if (pattern.empty()) return from;
    std::size_t rest = text.size() - from;
    if (rest < pattern.size()) return npos;
    const char *at = text.data() + from;
    // A one-byte pattern, the usual delimiter, goes straight to memchr.
    const void *found = pattern.size() == 1 ? std::memchr(at, pattern[0], rest)
                                            : memmem(at, rest, pattern.data(), pattern.size());
    return found == nullptr ? npos : static_cast<std::size_t>(static_cast<const char *>(found) - text.data());
}

std::size_t nth_occurrence(std::string_view text, std::string_view pattern, long n) noexcept {
    if (n < 1 || text.empty()) return npos;
    if (pattern.empty()) return 0;
    for (std::size_t from = 0;; from += pattern.size()) {
        from = next_occurrence(text, pattern, from);
        if (from == npos || --n == 0) return from;
    }
}

std::size_t count_occurrences(std::string_view text, std::string_view pattern) noexcept {
    if (text.empty() || pattern.empty()) return 0;
    std::size_t count = 0;
    for (std::size_t from = next_occurrence(text, pattern, 0); from != npos;
         from = next_occurrence(text, pattern, from + pattern.size()))
        ++count;
    return count;
}

}  // namespace tallow::fields
