#include "web/src/json_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <nlohmann/json.hpp>

#include "cli/escapes.h"
#include "cli/numbers.h"
#include "cli/real_chars.h"

namespace tallow::web {
namespace {

template <typename T>
T number_at(std::string_view bytes) {
    T value{};
    std::memcpy(&value, bytes.data(), bytes.size() < sizeof value ? bytes.size() : sizeof value);
    return value;
}

template <typename Int>
void append_integer(Int value, std::string &out) {
    char buffer[24];
    out.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

// A finite double as the JSON library writes it (its shortest form, "1.0" for a whole
// number, "1e+20").
void append_double(double value, std::string &out) {
    char buffer[64];
    out.append(buffer, nlohmann::detail::to_chars(buffer, buffer + sizeof buffer, value));
}

void append_quoted(const std::string &text, std::string &out) {
    out += '"';
    out += text;
    out += '"';
}

// The length of the well-formed UTF-8 sequence at `s` (1 to 4), or 0 when the bytes there
// are not one: overlong forms, surrogates and code points past U+10FFFF are not.
std::size_t utf8_length(const unsigned char *s, std::size_t left) {
    unsigned char c = s[0];
    if (c < 0x80) return 1;
    std::size_t n;
    unsigned char lo = 0x80, hi = 0xBF;  // the range of the second byte
    if (c >= 0xC2 && c <= 0xDF) n = 2;
    else if (c == 0xE0) n = 3, lo = 0xA0;
    else if (c == 0xED) n = 3, hi = 0x9F;
    else if (c >= 0xE1 && c <= 0xEF) n = 3;
    else if (c == 0xF0) n = 4, lo = 0x90;
    else if (c == 0xF4) n = 4, hi = 0x8F;
    else if (c >= 0xF1 && c <= 0xF3) n = 4;
    else return 0;
    if (left < n || s[1] < lo || s[1] > hi) return 0;
    for (std::size_t i = 2; i < n; ++i)
        if (s[i] < 0x80 || s[i] > 0xBF) return 0;
    return n;
}

// A string as a JSON string, escaped as the JSON library escapes it (without forcing
// ASCII); false, with `out` as it was, when the bytes are not UTF-8 text.
bool append_string(std::string_view s, std::string &out) {
    const std::size_t start = out.size();
    out += '"';
    const auto *p = reinterpret_cast<const unsigned char *>(s.data());
    for (std::size_t i = 0; i < s.size();) {
        unsigned char c = p[i];
        if (c >= 0x80) {
            std::size_t n = utf8_length(p + i, s.size() - i);
            if (n == 0) {
                out.resize(start);
                return false;
            }
            out.append(s.data() + i, n);
            i += n;
            continue;
        }
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                static const char hex[] = "0123456789abcdef";
                out += "\\u00";
                out += hex[c >> 4];
                out += hex[c & 15];
            } else {
                out += static_cast<char>(c);
            }
        }
        ++i;
    }
    out += '"';
    return true;
}

}  // namespace

void append_json(const cli::ItemType &type, std::string_view bytes, std::string &out) {
    switch (type.code) {
    case '%': return append_integer(number_at<std::int16_t>(bytes), out);
    case '&': return append_integer(number_at<std::int32_t>(bytes), out);
    case '!': {
        float value = number_at<float>(bytes);
        if (std::isfinite(value)) return append_double(cli::shortest_as_double(value), out);
        return append_quoted(cli::format_single(value), out);
    }
    case '#': {
        double value = number_at<double>(bytes);
        if (std::isfinite(value)) return append_double(value, out);
        return append_quoted(cli::format_double(value), out);
    }
    case '@': return append_quoted(cli::format_currency(number_at<std::int64_t>(bytes)), out);
    default: break;
    }
    if (append_string(bytes, out)) return;
    out += "{\"hex\":\"";
    out += cli::hex_of(bytes);
    out += "\"}";
}

}  // namespace tallow::web
