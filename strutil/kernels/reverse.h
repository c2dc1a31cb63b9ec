// Reversal: the bytes of a string in reverse order.
#pragma once

#include <string_view>

namespace tallow::strutil {

// Writes the bytes of `s` into `out` (room for s.size() bytes, not overlapping `s`) from
// the last to the first: byte i of `out` is byte n-1-i of `s`.
void reverse_bytes(std::string_view s, char *out) noexcept;

}  // namespace tallow::strutil
