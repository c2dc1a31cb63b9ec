#include "strutil/char_set.h"

#include <cstring>

namespace tallow {

std::uint16_t char_set_pos(std::uint16_t ch, std::uint16_t count, const std::uint8_t *members) noexcept {
    if (count == 0) return 0;
    const void *at = std::memchr(members, ch & 0xFF, count);
    if (at == nullptr) return 0;
    return static_cast<std::uint16_t>(static_cast<const std::uint8_t *>(at) - members + 1);
}

void char_set_positions(CharSetPositions &positions, std::uint16_t count, const std::uint8_t *members) noexcept {
    positions.fill(0);
    // From the last member to the first, so that a byte's first occurrence is written last.
    for (std::uint16_t i = count; i > 0; --i) positions[members[i - 1]] = i;
}

}  // namespace tallow
