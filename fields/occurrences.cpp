/*
 * Turns the pointer that find_occurrence gives into an offset from the start of `s`, -1 for none,
 * and counts by searching again just past each match.
 */
#include "fields/occurrences.h"

#include "fields/find_occurrence.h"

namespace tallow {

std::int32_t next_occurrence(HostBytes s, HostBytes d, std::uint16_t from) noexcept {
    const std::uint8_t *at = find_occurrence(s.data + from, static_cast<std::uint16_t>(s.len - from), d.data, d.len, 1);
    return at == nullptr ? -1 : static_cast<std::int32_t>(at - s.data);
}

std::int32_t nth_occurrence(HostBytes s, HostBytes d, std::int16_t n) noexcept {
    const std::uint8_t *at = find_occurrence(s.data, s.len, d.data, d.len, n);
    return at == nullptr ? -1 : static_cast<std::int32_t>(at - s.data);
}

std::uint16_t count_occurrences(HostBytes s, HostBytes d) noexcept {
    std::uint16_t count = 0;
    for (std::int32_t from = 0; s.len - from >= d.len; ++count) {
        std::int32_t q = next_occurrence(s, d, static_cast<std::uint16_t>(from));
        if (q < 0) break;
        // Resuming past the whole match prevents overlap; an empty `d` would never advance. For
        // "a,b,c" and ",", `from` goes 0, 2, 4 and the count is 2.
        from = q + d.len;
    }
    return count;
}

}  // namespace tallow
