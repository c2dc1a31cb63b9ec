// Justification on UTF-8 characters: the width of the field and the fill are in
// characters (code points), not bytes; otherwise the placement rules of justify.
#pragma once

#include <cstddef>
#include <string_view>

#include "strutil/kernels/justify.h"

namespace tallow::strutil {

// Where the pieces of a justified field go: `left` fill characters, the bytes
// [text_begin, text_end) of the text, `right` fill characters.
struct Utf8Field {
    std::size_t left;
    std::size_t text_begin;
    std::size_t text_end;
    std::size_t right;
};

// The field of `width` characters for valid UTF-8 `text`: a text of fewer characters is
// placed at the left, the right or the centre (the left side getting the smaller half of
// the spare room); a text as long or longer gives its first `width` characters, or its
// last ones when placed at the right.
Utf8Field utf8_plan_field(std::string_view text, std::size_t width, Placement place) noexcept;

// The field's length in bytes with a fill character of `fill_len` bytes.
constexpr std::size_t utf8_field_bytes(const Utf8Field &field, std::size_t fill_len) noexcept {
    return (field.left + field.right) * fill_len + (field.text_end - field.text_begin);
}

// The first character of `fill` (valid UTF-8), or a space when `fill` is empty: the fill
// of every field, as the byte rule takes the first byte.
std::string_view utf8_fill_char(std::string_view fill) noexcept;

// Writes the planned field into `out`, whose room is utf8_field_bytes(field, fill.size()).
void utf8_write_field(std::string_view text, const Utf8Field &field, std::string_view fill, char *out) noexcept;

}  // namespace tallow::strutil
