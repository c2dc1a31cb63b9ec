// Justification: a text set at the left, the right or the centre of a field of a given
// width. The room it leaves is filled with a fill byte; a text longer than the field is
// cut to the field's width.
#pragma once

#include <cstddef>
#include <string_view>

namespace tallow::strutil {

enum class Placement { Left, Right, Centre };

// The field width of a signed width: its magnitude, so that -5 gives 5 and -32768 gives
// 32768. Whether the width fits in a string is the caller's check (fits()).
constexpr std::size_t width_magnitude(long long width) noexcept {
    return width < 0 ? static_cast<std::size_t>(-(width + 1)) + 1 : static_cast<std::size_t>(width);
}

// The fill byte: the first byte of `fill`, a space when `fill` is empty.
constexpr char fill_byte(std::string_view fill) noexcept { return fill.empty() ? ' ' : fill.front(); }

// Writes the field of `width` bytes into `out` (room for `width` bytes): a text shorter
// than the field at the left, the right or the centre (the left side gets the smaller
// half of the spare room), the rest filled with `fill`; a text as long or longer gives
// its first `width` bytes, or its last ones when placed at the right. One block copy and
// at most two block fills.
void justify(std::string_view text, std::size_t width, char fill, Placement place, char *out) noexcept;

}  // namespace tallow::strutil
