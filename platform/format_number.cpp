/*
 * Formats an int with std::to_chars, independent of locale.
 */
#include "platform/format_number.h"

#include <charconv>

namespace tallow::platform {

std::size_t format_decimal(char *buffer, std::size_t capacity, int value) noexcept {
    if (capacity == 0) return 0;
    // Holds back the zero's byte: capacity 3 fits 42, not -42.
    auto [end, error] = std::to_chars(buffer, buffer + capacity - 1, value);
    if (error != std::errc{}) return 0;
    *end = '\0';
    return static_cast<std::size_t>(end - buffer);
}

}  // namespace tallow::platform
