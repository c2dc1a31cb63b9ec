/*
 * Turns the text of a record item into the raw bytes that stand for it, and such bytes back into
 * text, JSON or a typed Value. The byte string is the common form in between: encode_value and
 * bytes_of_value make it, and the other functions read it by type code. Bytes and their ItemType
 * must therefore travel together, since a numeric read under another type is not detected here and
 * just gives another number.
 */
#include "cli/records/item_value.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>
#include <type_traits>
#include <variant>

#include "cli/escapes.h"
#include "cli/failure.h"
#include "cli/numbers.h"
#include "cli/real_chars.h"

namespace tallow::cli {
namespace {

// Copies the value's memory as it lies, so the little-endian form comes from the host's own byte
// order. Currency 1.5 is the count 15000, 3A98 in hex, and its bytes begin 98 3A.
template <typename T>
std::string bytes_of(T value) {
    std::string bytes(sizeof value, '\0');
    std::memcpy(bytes.data(), &value, sizeof value);
    return bytes;
}

// Starts from zero and copies no more than both sides hold: on a little-endian host missing high
// bytes read as 0, and extra bytes are ignored. Copying also spares `bytes` any alignment demand.
template <typename T>
T value_of(std::string_view bytes) {
    T value{};
    std::memcpy(&value, bytes.data(), bytes.size() < sizeof value ? bytes.size() : sizeof value);
    return value;
}


}  // namespace

std::string encode_value(const ItemType &type, std::string_view text, std::string_view what) {
    switch (type.code) {
    case '%': return bytes_of(parse_int16(text, what));
    case '&': return bytes_of(parse_int32(text, what));
    case '!': return bytes_of(parse_single(text, what));
    case '#': return bytes_of(parse_double(text, what));
    case '@': return bytes_of(parse_currency(text, what));
    default: break;
    }
    // Only the upper limit is checked. A shorter value is returned without padding, so "AB" for
    // $*5 stays two bytes.
    if (type.fixed && text.size() > type.width)
        usage_error(std::string(what) + " (" + type.text() + ") holds at most " + std::to_string(type.width) +
                    " bytes; the value has " + std::to_string(text.size()));
    if (text.size() > 65535)
        usage_error(std::string(what) + " has " + std::to_string(text.size()) + " bytes; a string holds at most 65535");
    return std::string(text);
}

std::string format_value(const ItemType &type, std::string_view bytes) {
    switch (type.code) {
    case '%': return std::to_string(value_of<std::int16_t>(bytes));
    case '&': return std::to_string(value_of<std::int32_t>(bytes));
    case '!': return format_single(value_of<float>(bytes));
    case '#': return format_double(value_of<double>(bytes));
    case '@': return format_currency(value_of<std::int64_t>(bytes));
    default: return std::string(bytes);
    }
}

std::string show_value(const ItemType &type, std::string_view bytes) {
    return type.numeric() ? format_value(type, bytes) : quote_bytes(bytes);
}

nlohmann::json json_value(const ItemType &type, std::string_view bytes) {
    switch (type.code) {
    case '%': return value_of<std::int16_t>(bytes);
    case '&': return value_of<std::int32_t>(bytes);
    case '!': {  // the shortest text of the value read as a double, so that a single keeps its digits
        float value = value_of<float>(bytes);
        return std::isfinite(value) ? nlohmann::json(shortest_as_double(value)) : nlohmann::json(format_single(value));
    }
    case '#': {  // a finite double is itself the value its shortest text reads back as
        double value = value_of<double>(bytes);
        return std::isfinite(value) ? nlohmann::json(value) : nlohmann::json(format_double(value));
    }
    case '@': return format_currency(value_of<std::int64_t>(bytes));
    // Bytes that are not UTF-8 are accepted here and make a later dump() throw, so a caller that
    // dumps the value must be ready for that.
    default: return std::string(bytes);
    }
}

Value value_of_bytes(const ItemType &type, std::string_view bytes) {
    switch (type.code) {
    case '%': return value_of<std::int16_t>(bytes);
    case '&': return value_of<std::int32_t>(bytes);
    case '!': return value_of<float>(bytes);
    case '#': return value_of<double>(bytes);
    case '@': return Currency{value_of<std::int64_t>(bytes)};
    default: return std::string(bytes);
    }
}

// A string needs its own branch because copying its object memory would give the object's
// internals instead of its characters. Currency is unwrapped to its 64-bit count first.
std::string bytes_of_value(const Value &value) {
    return std::visit(
        [](const auto &v) -> std::string {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::string>) return v;
            else if constexpr (std::is_same_v<T, Currency>) return bytes_of(v.ten_thousandths);
            else return bytes_of(v);
        },
        value);
}

}  // namespace tallow::cli
