// Replacing every delimiter of a delimited string by another string: the exact size of
// the result first, then the result written into a buffer of that size.
#pragma once

#include <cstddef>
#include <string_view>

namespace tallow::fields {

// What replacing finds: the occurrences of the old delimiter, and the exact length of
// the result (over kLongestString: it does not fit in a host string).
struct Replacement {
    std::size_t occurrences = 0;
    std::size_t size = 0;
};

// The occurrences of `old_delimiter` in `source` (none when either is empty) and the
// length of `source` once each is replaced by `new_len` bytes.
Replacement plan_replace(std::string_view source, std::string_view old_delimiter, std::size_t new_len) noexcept;

// Writes `source` with every occurrence of `old_delimiter` (found from the left without
// overlap) replaced by `new_delimiter` into `out`, which holds exactly the size planned
// for these strings; `out` may not overlap them. An empty `old_delimiter` replaces nothing.
void write_replaced(std::string_view source, std::string_view old_delimiter, std::string_view new_delimiter,
                    char *out) noexcept;

}  // namespace tallow::fields
