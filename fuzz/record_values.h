// Helpers shared by the record fuzz targets: the C++ Value that a numeric variable or
// field holds, and the bytes a Value stands for.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <variant>

#include "tallow11/tallow11.hpp"

namespace tallow::fuzz {

// The Value held by the bytes of a numeric variable or field of type code `code`
// ('%', '&', '!', '#'; any other code is read as '@', a currency value).
inline tallow::Value number_value(std::uint8_t code, const std::uint8_t *bytes) {
    auto get = [bytes](auto x) {
        std::memcpy(&x, bytes, sizeof x);
        return x;
    };
    switch (code) {
    case '%': return get(std::int16_t{});
    case '&': return get(std::int32_t{});
    case '!': return get(float{});
    case '#': return get(double{});
    default: return tallow::Currency{get(std::int64_t{})};
    }
}

// The bytes a Value stands for: a number's bytes, a string's text (so that NaNs compare).
inline std::string bytes_of_value(const tallow::Value &v) {
    return std::visit(
        [](const auto &x) -> std::string {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, std::string>) return x;
            else return std::string(reinterpret_cast<const char *>(&x), sizeof x);
        },
        v);
}

}  // namespace tallow::fuzz
