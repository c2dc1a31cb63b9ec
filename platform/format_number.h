// Number formatting: the stand-in for the user service that formats "%d".
#pragma once

#include <cstddef>

namespace tallow::platform {

// Writes `value` in decimal, with a minus sign when negative, followed by a zero byte,
// into `buffer` of `capacity` bytes. Returns the number of characters written without
// the zero byte; 0 (and nothing written) when the text and its zero byte do not fit.
std::size_t format_decimal(char *buffer, std::size_t capacity, int value) noexcept;

}  // namespace tallow::platform
