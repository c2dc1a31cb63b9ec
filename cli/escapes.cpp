/*
 * Converts between raw bytes and text that can be typed or read. decode_escapes reads the escapes
 * that quote_bytes writes, with one exception: quote_bytes also escapes the double quote, which
 * decode_escapes refuses as unknown. hex_of shares only the digit table, and no function keeps
 * state between calls.
 */
#include "cli/escapes.h"

#include "cli/failure.h"

namespace tallow::cli {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

// The value of one hex digit, or -1.
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string decode_escapes(std::string_view text, std::string_view what) {
    std::string bytes;
    // Enough for any input, as an escape of two or four characters gives one byte.
    bytes.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            bytes += text[i];
            continue;
        }
        if (++i == text.size()) usage_error("a lone backslash ends " + std::string(what));
        switch (text[i]) {
        case '\\': bytes += '\\'; break;
        case 't': bytes += '\t'; break;
        case 'n': bytes += '\n'; break;
        case 'r': bytes += '\r'; break;
        case '0': bytes += '\0'; break;
        case 'x': {
            // A digit past the end counts as -1, so a cut-off \x4 fails like a wrong digit. For
            // \x41 the digits 4 and 1 give 4 * 16 + 1 = 65, the letter A.
            int high = i + 1 < text.size() ? hex_value(text[i + 1]) : -1;
            int low = i + 2 < text.size() ? hex_value(text[i + 2]) : -1;
            if (high < 0 || low < 0) usage_error("\\x needs two hex digits in " + std::string(what));
            bytes += static_cast<char>(high * 16 + low);
            // i is on the x; this moves it to the second digit, and the loop's own step goes past
            // it.
            i += 2;
            break;
        }
        default:
            usage_error("unknown escape \\" + std::string(1, text[i]) + " in " + std::string(what) +
                        " (known: \\\\ \\t \\n \\r \\0 \\xHH)");
        }
    }
    return bytes;
}

std::string quote_bytes(std::string_view bytes) {
    std::string text = "\"";
    for (char c : bytes) {
        // char may be signed, and a negative value would index outside kHexDigits. As unsigned,
        // 0xe9 splits into 14 and 9 and is written \xe9.
        auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '\\': text += "\\\\"; break;
        case '"': text += "\\\""; break;
        case '\t': text += "\\t"; break;
        case '\n': text += "\\n"; break;
        case '\r': text += "\\r"; break;
        case '\0': text += "\\0"; break;
        default:
            if (byte >= 0x20 && byte < 0x7f) {
                text += c;
            } else {
                text += "\\x";
                text += kHexDigits[byte >> 4];
                text += kHexDigits[byte & 15];
            }
        }
    }
    return text + '"';
}

std::string hex_of(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size() * 2);
    for (char c : bytes) {
        auto byte = static_cast<unsigned char>(c);
        text += kHexDigits[byte >> 4];
        text += kHexDigits[byte & 15];
    }
    return text;
}

}  // namespace tallow::cli
