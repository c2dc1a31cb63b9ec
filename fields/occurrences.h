// The occurrence scan over a string argument, by offset: what the delimited-field
// functions use to find fields and count delimiters.
#pragma once

#include <cstdint>

#include "host/host_strings.h"

namespace tallow {

// Offset in `s` of the first occurrence of `d` at or after offset `from` (at most s.len),
// or -1 when there is none. An empty `d` is found at `from` unless nothing remains.
std::int32_t next_occurrence(HostBytes s, HostBytes d, std::uint16_t from) noexcept;

// Offset in `s` of the first byte of occurrence `n` of `d`, counted from the left
// without overlap, or -1 when there is none (n below 1 finds nothing).
std::int32_t nth_occurrence(HostBytes s, HostBytes d, std::int16_t n) noexcept;

// The occurrences of `d` in `s`, both non-empty, counted from the left without overlap:
// 0 to 65535.
std::uint16_t count_occurrences(HostBytes s, HostBytes d) noexcept;

}  // namespace tallow
