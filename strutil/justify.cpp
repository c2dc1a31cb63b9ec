// US_LJUSTIFY, US_RJUSTIFY, US_CJUSTIFY: a text set at the left, the right or the centre
// of a field of a given width. The room it leaves is filled with a fill byte; text longer
// than the field is cut to the field's width.
#include <algorithm>
#include <cstdint>

#include "host/host_strings.h"
#include "strutil/temporary.h"
#include "tallow11/tallow11.h"

using namespace tallow;

namespace {

enum class Placement { Left, Right, Centre };

// The field width: the magnitude of the caller's width, so that -32768 gives 32768.
std::uint16_t width_magnitude(std::int16_t width) noexcept {
    std::int32_t w = width;
    return static_cast<std::uint16_t>(w < 0 ? -w : w);
}

// Writes `text` into the `t` bytes of `field` by `place`, filling the rest with `f`: one
// block copy and at most two block fills. A text as long as the field or longer fills
// it alone: its first t bytes, or its last t bytes when placed at the right.
void place_text(std::uint8_t *field, std::uint16_t t, HostBytes text, std::uint8_t f, Placement place) noexcept {
    if (text.len >= t) {
        std::uint16_t from = place == Placement::Right ? static_cast<std::uint16_t>(text.len - t) : 0;
        std::copy_n(text.data + from, t, field);
        return;
    }
    std::uint16_t spare = static_cast<std::uint16_t>(t - text.len);
    std::uint16_t lead = place == Placement::Left ? 0 : place == Placement::Right ? spare : spare / 2;
    std::fill_n(field, lead, f);
    std::copy_n(text.data, text.len, field + lead);
    std::fill_n(field + lead + text.len, spare - lead, f);
}

// The preamble the three share: a temporary of the width's magnitude, made before the
// arguments are read, then filled by `place`. A temporary that the host made at another
// length is returned as it is. The null handle for a width of 0 or a host failure.
HostString justify(HostString s, const std::int16_t *width, HostString fill, Placement place) noexcept {
    std::uint16_t w = width_magnitude(read_int16(width));
    Temporary field = make_temporary(w);
    if (field.handle == 0) return 0;
    HostBytes text = host_bytes(s), pad = host_bytes(fill);
    std::uint8_t f = pad.len > 0 ? pad.data[0] : std::uint8_t{' '};
    if (field.len != w) return field.handle;
    place_text(field.data, field.len, text, f, place);
    return field.handle;
}

}  // namespace

// A temporary of the width's magnitude holding `s` at its left, filled on the right with
// the first byte of `fill` (a space when `fill` is empty); a longer text loses its end.
HostString US_LJUSTIFY(HostString s, const int16_t *width, HostString fill) {
    return justify(s, width, fill, Placement::Left);
}

// As US_LJUSTIFY with the text at the right, filled on the left; a longer text loses
// its start.
HostString US_RJUSTIFY(HostString s, const int16_t *width, HostString fill) {
    return justify(s, width, fill, Placement::Right);
}

// As US_LJUSTIFY with the text in the centre: the left side gets the smaller half of the
// spare room. A longer text loses its end.
HostString US_CJUSTIFY(HostString s, const int16_t *width, HostString fill) {
    return justify(s, width, fill, Placement::Centre);
}
