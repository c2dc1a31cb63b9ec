// Proper case: the first letter of each word upper case and every other letter lower
// case. Only A to Z and a to z change, by 0x20; no locale is consulted.
#pragma once

#include <string_view>

namespace tallow::strutil {

// Writes `s` in proper case into `out` (room for s.size() bytes; `out` may be s.data()
// itself). A letter is raised when no letter has come since the start or since the last
// word separator (space, full stop, comma, semicolon, slash, tab, line feed, carriage
// return), and lowered otherwise; every other byte is copied and leaves the word as it is.
void proper_case(std::string_view s, char *out) noexcept;

// The same by the plain byte loop alone, for checking the vector path.
void proper_case_plain(std::string_view s, char *out) noexcept;

}  // namespace tallow::strutil
