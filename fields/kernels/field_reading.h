// Reading a delimited string: one field, the counts of fields and delimiters, the place
// of the n-th delimiter, the field that a byte position lies in. Numbers are true ones,
// at full width; the exports narrow them to 16 bits.
#pragma once

#include <cstddef>
#include <string_view>

namespace tallow::fields {

// Field `field_no` (from 1) of `source` split by `delimiter`, as a view into `source`.
// Empty when the field is empty or absent, when `field_no` is below 1, or when either
// string is empty.
std::string_view get_field(std::string_view source, std::string_view delimiter, long field_no) noexcept;

// The occurrences of `delimiter` in `source`; 0 when either is empty.
std::size_t count_delimiters(std::string_view source, std::string_view delimiter) noexcept;

// The fields of `source`: one more than its delimiters; 1 when either string is empty.
std::size_t count_fields(std::string_view source, std::string_view delimiter) noexcept;

// The position (from 1) of the first byte of occurrence `occurrence_no`; 0 when there is
// none, when the number is below 1, or when either string is empty.
std::size_t find_delimiter(std::string_view source, std::string_view delimiter, long occurrence_no) noexcept;

// The number of the field that holds the byte at `position` (from 1); minus that number
// when the byte belongs to the delimiter that ends the field; 0 when the position lies
// outside `source`. With an empty delimiter the whole source is field 1.
long tell_field(std::string_view source, std::string_view delimiter, long long position) noexcept;

}  // namespace tallow::fields
