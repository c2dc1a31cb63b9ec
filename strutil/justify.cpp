// US_LJUSTIFY, US_RJUSTIFY, US_CJUSTIFY: a text set at the left, the right or the centre
// of a field of a given width. The room it leaves is filled with a fill byte; text longer
// than the field is cut to the field's width.
#include <cstdint>

#include "host/host_strings.h"
#include "strutil/kernels/justify.h"
#include "strutil/temporary.h"
#include "tallow11/tallow11.h"

using namespace tallow;

namespace {

// The preamble the three share: a temporary of the width's magnitude (-32768 gives
// 32768), made before the arguments' bytes are read, then filled by `place`. The text
// and the fill hold what they held when the call began, even when the temporary takes
// the slot of a handle that named no string. A temporary that the host made at another
// length is returned as it is. The null handle for a width of 0 or a host failure.
HostString justify(HostString s, const std::int16_t *width, HostString fill, strutil::Placement place) noexcept {
    auto w = static_cast<std::uint16_t>(strutil::width_magnitude(read_int16(width)));
    HostArg text(s), pad(fill);
    Temporary field = make_temporary(w);
    if (field.handle == 0) return 0;
    char f = strutil::fill_byte(pad.view());
    if (field.len != w) return field.handle;
    strutil::justify(text.view(), field.len, f, place, field.data);
    return field.handle;
}

}  // namespace

// A temporary of the width's magnitude holding `s` at its left, filled on the right with
// the first byte of `fill` (a space when `fill` is empty); a longer text loses its end.
HostString US_LJUSTIFY(HostString s, const int16_t *width, HostString fill) {
    return justify(s, width, fill, strutil::Placement::Left);
}

// As US_LJUSTIFY with the text at the right, filled on the left; a longer text loses
// its start.
HostString US_RJUSTIFY(HostString s, const int16_t *width, HostString fill) {
    return justify(s, width, fill, strutil::Placement::Right);
}

// As US_LJUSTIFY with the text in the centre: the left side gets the smaller half of the
// spare room. A longer text loses its end.
HostString US_CJUSTIFY(HostString s, const int16_t *width, HostString fill) {
    return justify(s, width, fill, strutil::Placement::Centre);
}
