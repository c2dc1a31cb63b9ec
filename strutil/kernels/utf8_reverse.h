// Reversal on UTF-8 characters: the code points of a text in reverse order, each
// character's bytes kept in their order.
#pragma once

#include <string_view>

namespace tallow::strutil {

// Writes the characters of valid UTF-8 `s` into `out` (room for s.size() bytes, not
// overlapping `s`) from the last to the first.
void utf8_reverse_chars(std::string_view s, char *out) noexcept;

}  // namespace tallow::strutil
