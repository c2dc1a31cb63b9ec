// The occurrence scan that every delimited-field function rests on: where a delimiter
// stands in a string, found from the left, occurrences never overlapping.
#pragma once

#include <cstddef>
#include <string_view>

#include "fields/kernels/limits.h"

namespace tallow::fields {

// Offset of the first occurrence of `pattern` in `text` that begins at or after `from`,
// or npos when there is none. An occurrence lies wholly inside the text. Bytes compare
// exactly, a zero byte included. An empty pattern is found at `from` itself when a byte
// remains there, and nowhere otherwise.
std::size_t next_occurrence(std::string_view text, std::string_view pattern, std::size_t from = 0) noexcept;

// Offset of occurrence `n` (from 1) of `pattern` in `text`, counted from the left without
// overlap: after an occurrence the search goes on at the byte that follows its last byte.
// npos when there is none, or n is below 1. An empty pattern is found at once, at offset
// 0 of a non-empty text, for every n of 1 or more.
std::size_t nth_occurrence(std::string_view text, std::string_view pattern, long n) noexcept;

// Field `k` (from 1) of `text` split by a non-empty `pattern`: from the byte after
// occurrence k - 1 (the first byte for k = 1) up to the next occurrence, or to the end of
// the text. Empty when the field is empty or does not exist, or k is below 1.
std::string_view nth_field(std::string_view text, std::string_view pattern, long k) noexcept;

// The number of occurrences of `pattern` in `text`, counted from the left without
// overlap; 0 when either is empty.
std::size_t count_occurrences(std::string_view text, std::string_view pattern) noexcept;

}  // namespace tallow::fields
