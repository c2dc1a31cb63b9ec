/*
 * Justifies UTF-8 text in two steps: a plan of fill counts and a byte range, then the writing of
 * that plan.
 */
#include "strutil/kernels/utf8_justify.h"

#include <cstdint>
#include <cstring>

#include "strutil/kernels/utf8_text.h"

namespace tallow::strutil {
namespace {

// `count` copies of `fill` at `out`; returns the place after them.
char *put_fill(char *out, std::string_view fill, std::size_t count) noexcept {
    if (fill.size() == 1) {
        std::memset(out, fill.front(), count);
        return out + count;
    }
    // A fill of several bytes is copied whole each time: 3 copies of a 2-byte character advance
    // out by 6.
    for (std::size_t k = 0; k < count; ++k, out += fill.size()) std::memcpy(out, fill.data(), fill.size());
    return out;
}

}  // namespace

Utf8Field utf8_plan_field(std::string_view text, std::size_t width, Placement place) noexcept {
    std::size_t chars = count_chars(text);
    if (chars >= width) {
        // With 5 characters and a width of 3, the kept range starts after the first 2.
        if (place == Placement::Right) return {0, char_offset(text, chars - width), text.size(), 0};
        return {0, 0, char_offset(text, width), 0};
    }
    std::size_t spare = width - chars;
    switch (place) {
    case Placement::Left: return {0, 0, text.size(), spare};
    case Placement::Right: return {spare, 0, text.size(), 0};
    case Placement::Centre: break;
    }
    // A spare of 5 puts 2 fills on the left and 3 on the right.
    return {spare / 2, 0, text.size(), spare - spare / 2};
}

std::string_view utf8_fill_char(std::string_view fill) noexcept {
    if (fill.empty()) return " ";
    return fill.substr(0, char_length(static_cast<std::uint8_t>(fill.front())));
}

void utf8_write_field(std::string_view text, const Utf8Field &field, std::string_view fill, char *out) noexcept {
    out = put_fill(out, fill, field.left);
    std::size_t len = field.text_end - field.text_begin;
    // An empty view may hold a null pointer, which memcpy must not be given even for zero bytes.
    if (len != 0) std::memcpy(out, text.data() + field.text_begin, len);
    put_fill(out + len, fill, field.right);
}

}  // namespace tallow::strutil
