/*
 * Fills a field in a single left-to-right pass of lead, text and rest, or cuts a text that leaves
 * no spare room.
 */
#include "strutil/kernels/justify.h"

#include <algorithm>

namespace tallow::strutil {

void justify(std::string_view text, std::size_t width, char fill, Placement place, char *out) noexcept {
    if (text.size() >= width) {
        std::size_t from = place == Placement::Right ? text.size() - width : 0;
        std::copy_n(text.data() + from, width, out);
        return;
    }
    std::size_t spare = width - text.size();
    // A text of 3 bytes in a field of 8 leaves 5 spare: centred, 2 go before it and 3 after.
    std::size_t lead = place == Placement::Left ? 0 : place == Placement::Right ? spare : spare / 2;
    std::fill_n(out, lead, fill);
    std::copy_n(text.data(), text.size(), out + lead);
    std::fill_n(out + lead + text.size(), spare - lead, fill);
}

}  // namespace tallow::strutil
