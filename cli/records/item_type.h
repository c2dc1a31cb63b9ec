// The type of one item of a record, as its template names it.
#pragma once

#include <cstdint>
#include <string>

namespace tallow::cli {

struct ItemType {
    std::uint8_t code = '%';   // '%', '&', '!', '#', '@' or '$'
    bool fixed = false;        // '$' written as "$*n": a fixed-length field in a host record
    std::uint16_t width = 0;   // n of "$*n"

    bool numeric() const noexcept { return code != '$'; }
    // Bytes of a numeric item (2, 4 or 8); 0 for strings.
    std::uint32_t size() const noexcept {
        switch (code) {
        case '%': return 2;
        case '&': case '!': return 4;
        case '#': case '@': return 8;
        default: return 0;
        }
    }
    // The type as a template writes it: "%", "$", "$*10".
    std::string text() const { return fixed ? "$*" + std::to_string(width) : std::string(1, static_cast<char>(code)); }
};

}  // namespace tallow::cli
