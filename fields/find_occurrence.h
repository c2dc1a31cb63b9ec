// The occurrence scan that every delimited-field function rests on.
#pragma once

#include <cstdint>

namespace tallow {

// The first byte of the n-th occurrence of `pattern` in `text`, or nullptr when there is
// none. Occurrences are found from the left and never overlap: after one, the search
// goes on at the byte that follows it. Bytes compare exactly, a zero byte included. An n
// below 1 finds nothing; an empty pattern is found at once at the start of a non-empty
// text, and nowhere in an empty one.
const std::uint8_t *find_occurrence(const std::uint8_t *text, std::uint16_t text_len,
                                    const std::uint8_t *pattern, std::uint16_t pattern_len,
                                    std::int16_t n) noexcept;

}  // namespace tallow
