// Item types, currency text and hexadecimal bytes as both SQL extensions read and write them.
#include "sql/item_forms.h"

#include <cmath>

namespace tallow::item_forms {
namespace {

// What an item of `type` takes, for messages: "a 16-bit integer", ...
std::string type_name(const ValueType &type) {
    // The five number types are told by their character alone; "$" and "$*n" share the character
    // '$' and are told apart by the fixed flag.
    switch (type.type) {
    case '%': return "a 16-bit integer";
    case '&': return "a 32-bit integer";
    case '!': return "a single real";
    case '#': return "a double real";
    case '@': return "a currency value";
    default: return type.fixed ? "a fixed-length string" : "a string";
    }
}

}  // namespace

// Flattens the layout, so that position i in the result is the type of the i-th value. An entry
// with 3 fields and 2 values per field adds six equal types; one with no fields adds none.
std::vector<ValueType> host_record_values(const Template &tmpl) {
    std::vector<ValueType> values;
    for (const LayoutEntry &e : tmpl.layout().entries) {
        std::size_t count = e.fields * static_cast<std::size_t>(e.per_field);
        values.insert(values.end(), count, ValueType{e.type, e.fixed, e.width});
    }
    return values;
}

std::string type_text(const ValueType &type) {
    if (type.fixed) return "$*" + std::to_string(type.width);
    return std::string(1, type.type);
}

std::string wrong_value_text(const ValueType &type, const std::string &got) {
    return "an item of type " + type_text(type) + " takes " + type_name(type) + ", not " + got;
}

// Sign and magnitude are handled apart, because dividing -5 by the scale gives 0 and would lose
// the minus sign.
std::string format_currency(Currency value) {
    bool negative = value.ten_thousandths < 0;
    // Negating in unsigned arithmetic also works for INT64_MIN, whose magnitude 2^63 does not fit
    // a signed 64-bit integer.
    std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(value.ten_thousandths)
                                       : static_cast<std::uint64_t>(value.ten_thousandths);
    std::string text = (negative ? "-" : "") + std::to_string(magnitude / kCurrencyScale);
    std::uint64_t fraction = magnitude % kCurrencyScale;
    if (fraction != 0) {
        // Adding the scale keeps the leading zeros: 5 becomes 10005, and without its first digit
        // "0005".
        std::string digits = std::to_string(fraction + kCurrencyScale).substr(1);  // four digits
        // The fraction is not 0 here, so a digit other than '0' is always found: "1200" is cut to
        // "12".
        digits.erase(digits.find_last_not_of('0') + 1);
        text += "." + digits;
    }
    return text;
}

// Writes `out` only on success. The form is checked first, then the number of places, then the
// range, so a text with several faults reports the earliest of these.
CurrencyFault read_currency(std::string_view text, bool extra_zeros, Currency &out) {
    std::string_view s = text;
    bool negative = false;
    if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    std::size_t point = s.find('.');
    std::string_view whole = s.substr(0, point);
    // Without a point, `point + 1` would wrap to 0 and take the whole text as decimal places.
    std::string_view places = point == std::string_view::npos ? std::string_view{} : s.substr(point + 1);
    auto all_digits = [](std::string_view d) {
        for (char c : d)
            if (c < '0' || c > '9') return false;
        return true;
    };
    // One side of the point may be empty, so "5." and ".5" pass, but ".", "-" and an empty text do
    // not. A second point stays in `places` and fails the digit check.
    if ((whole.empty() && places.empty()) || !all_digits(whole) || !all_digits(places)) return CurrencyFault::NotDecimal;
    // Only zeros past the fourth place go: "1.50000" becomes "1.5000", while "1.00001" keeps five
    // places and is refused.
    if (extra_zeros)
        while (places.size() > 4 && places.back() == '0') places.remove_suffix(1);
    if (places.size() > 4) return CurrencyFault::TooManyPlaces;
    // Accumulate the magnitude in unsigned 64 bits; INT64_MIN's magnitude is allowed.
    const std::uint64_t limit = negative ? std::uint64_t{1} << 63 : (std::uint64_t{1} << 63) - 1;
    std::uint64_t magnitude = 0;
    auto add_digit = [&](char c) {
        auto d = static_cast<std::uint64_t>(c - '0');
        // Tests before multiplying, so the magnitude never passes the limit. With the positive
        // limit 9223372036854775807 and magnitude 922337203685477580, a 7 is still accepted and an
        // 8 is not.
        if (magnitude > (limit - d) / 10) return false;
        magnitude = magnitude * 10 + d;
        return true;
    };
    for (char c : whole)
        if (!add_digit(c)) return CurrencyFault::OutOfRange;
    for (char c : places)
        if (!add_digit(c)) return CurrencyFault::OutOfRange;
    // Missing places count as zeros, which scales the number to ten-thousandths: "1.5" has
    // gathered 15 and becomes 15000.
    for (std::size_t i = places.size(); i < 4; ++i)
        if (!add_digit('0')) return CurrencyFault::OutOfRange;
    out = Currency{negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude)};
    return CurrencyFault::None;
}

std::string currency_fault_text(CurrencyFault fault, std::string_view text) {
    std::string quoted = "'" + std::string(text) + "'";
    switch (fault) {
    case CurrencyFault::NotDecimal: return quoted + " is not a decimal number";
    case CurrencyFault::TooManyPlaces: return quoted + " has more than four decimal places";
    case CurrencyFault::OutOfRange: return quoted + " is out of range for a currency item";
    case CurrencyFault::None: break;
    }
    return {};
}

bool currency_from_integer(std::int64_t n, Currency &out) {
    // Division truncates toward zero, so both bounds are the last whole units that fit:
    // 922337203685477 and its negative.
    if (n > INT64_MAX / kCurrencyScale || n < INT64_MIN / kCurrencyScale) return false;
    out = Currency{n * kCurrencyScale};
    return true;
}

bool currency_from_real(double d, Currency &out) {
    double scaled = std::nearbyint(d * kCurrencyScale);
    // NaN would pass both comparisons, hence the isfinite() test. The limits lie inside the
    // int64_t range, which keeps the cast below defined.
    if (!std::isfinite(scaled) || scaled < -9.2e18 || scaled > 9.2e18) return false;
    out = Currency{static_cast<std::int64_t>(scaled)};
    return true;
}

void append_hex(std::string &out, std::string_view bytes) {
    static const char digits[] = "0123456789abcdef";
    for (char ch : bytes) {
        // A plain char may be signed, and a byte from 0x80 up would then give a negative index
        // into the digits.
        auto c = static_cast<unsigned char>(ch);
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
}

// Replaces the content of `out`, so `hex` must not point into it. An odd length leaves `out` as it
// was; a bad digit leaves the bytes decoded before it.
const char *read_hex(std::string_view hex, std::string &out) {
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    if (hex.size() % 2 != 0) return "a \"hex\" string needs an even number of digits";
    out.clear();
    out.reserve(hex.size() / 2);
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        int hi = nibble(hex[i]), lo = nibble(hex[i + 1]);
        if (hi < 0 || lo < 0) return "a \"hex\" string holds a byte that is no hexadecimal digit";
        out.push_back(static_cast<char>(hi * 16 + lo));
    }
    return nullptr;
}

}  // namespace tallow::item_forms
