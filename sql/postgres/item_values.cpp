// Conversions of item values between SQL, JSON and the record functions.
#include "sql/postgres/item_values.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <variant>

#include "sql/postgres/call.h"

namespace tallow::pg {
namespace {

// Being noreturn, a call to this can end a switch case without a return or break. SQL arguments
// keep the default sqlstate, while value_from_json passes kBadText.
[[noreturn]] void wrong_value(const ValueType &type, const std::string &got, int sqlstate = kInvalidParameter) {
    throw SqlError(sqlstate, item_forms::wrong_value_text(type, got));
}

// The result is a view into the caller's bytes, so it lives no longer than they do. The casts
// matter because isspace is undefined for a negative char.
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// The shortest text that reads back as the same real.
template <typename Real>
std::string real_text(Real r) {
    // These spellings are a contract: append_json compares against them and value_from_json
    // accepts them back. to_chars would write "nan" and "inf" instead.
    if (std::isnan(r)) return "NaN";
    if (std::isinf(r)) return r > 0 ? "Infinity" : "-Infinity";
    char text[64];
    // The overload for Real itself decides how many digits are needed: 0.1f gives "0.1", but
    // widened to double first it would give "0.10000000149011612".
    auto [end, ec] = std::to_chars(text, text + sizeof text, r);
    (void)ec;  // 64 bytes hold any real
    return std::string(text, end);
}

// An integer item's value, checked against the item's range.
Value integer_value(std::int64_t n, const ValueType &type) {
    if (type.type == '%') {
        // The range is tested before the narrowing cast, which would silently change the number:
        // -32768 passes, 32768 is refused.
        if (n < INT16_MIN || n > INT16_MAX)
            throw SqlError(kOutOfRange, std::to_string(n) + " is out of range for a 16-bit integer item");
        return static_cast<std::int16_t>(n);
    }
    if (n < INT32_MIN || n > INT32_MAX)
        throw SqlError(kOutOfRange, std::to_string(n) + " is out of range for a 32-bit integer item");
    return static_cast<std::int32_t>(n);
}

// A real item's value; a finite double too large for a single real is refused.
Value real_value(double d, const ValueType &type) {
    if (type.type == '#') return d;
    // NaN and the infinities pass, since a float can hold them. A finite 1e39 is stopped here
    // because converting it to float would be undefined.
    if (std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max())
        throw SqlError(kOutOfRange, real_text(d) + " is out of range for a single real item");
    return static_cast<float>(d);
}

// A whole number written in decimal (a sign, digits, and only zeros after a point), as
// for an integer item; false for any other text. A number past 32 bits is refused as out
// of range for any integer item, by its text.
bool parse_integer(std::string_view text, std::int64_t &out) {
    std::string_view s = trimmed(text);
    bool negative = !s.empty() && s[0] == '-';
    if (!s.empty() && (s[0] == '-' || s[0] == '+')) s.remove_prefix(1);
    // Without a point, find gives npos and substr takes the whole text. "-12.00" splits into "12"
    // and "00" and gives -12; "12." is accepted too, but "12.50" and ".0" return false.
    std::size_t point = s.find('.');
    std::string_view whole = s.substr(0, point);
    if (point != std::string_view::npos) {
        for (char c : s.substr(point + 1))
            if (c != '0') return false;
    }
    if (whole.empty()) return false;
    std::uint64_t magnitude = 0;
    for (char c : whole) {
        if (c < '0' || c > '9') return false;
        if (magnitude < (std::uint64_t{1} << 62)) magnitude = magnitude * 10 + static_cast<std::uint64_t>(c - '0');
    }
    // The limit is one past INT32_MAX because -2147483648 has that magnitude. The sign is not
    // considered, so 2147483648 passes here and is refused by integer_value.
    if (magnitude > INT32_MAX + std::uint64_t{1})
        throw SqlError(kOutOfRange, std::string(trimmed(text)) + " is out of range for an integer item");
    // The cast comes before the minus, since negating the unsigned magnitude would wrap.
    out = negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
    return true;
}

// A real written as the server writes one ("1.5", "-2e+30", "NaN", "Infinity", ...);
// false for any other text.
bool parse_real(std::string_view text, double &out) {
    std::string_view s = trimmed(text);
    // from_chars takes a leading minus but no plus.
    if (!s.empty() && s[0] == '+') s.remove_prefix(1);
    if (s.empty()) return false;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    if (ec == std::errc::result_out_of_range)
        throw SqlError(kOutOfRange, "'" + std::string(text) + "' is out of range for a double real");
    // The whole text must be used up: "1.5x" reads as 1.5 but stops before the x, so it returns
    // false.
    return ec == std::errc{} && end == s.data() + s.size();
}

// A currency from a real, rounded to the nearest ten-thousandth.
Currency currency_from_real(double d) {
    Currency c;
    if (!item_forms::currency_from_real(d, c)) throw SqlError(kOutOfRange, item_forms::kCurrencyOutOfRange);
    return c;
}

// A bigint can exceed what 64 bits of ten-thousandths hold, so even a whole number can fail to
// convert.
Currency currency_from_integer(std::int64_t n) {
    Currency c;
    if (!item_forms::currency_from_integer(n, c)) throw SqlError(kOutOfRange, item_forms::kCurrencyOutOfRange);
    return c;
}

std::string bytes_of_hex(std::string_view hex) {
    std::string bytes;
    // read_hex returns null on success and otherwise the reason, which becomes the error's
    // message.
    if (const char *why = item_forms::read_hex(hex, bytes)) throw SqlError(kBadText, why);
    return bytes;
}

// Only quotes, backslashes and control characters are escaped, and other bytes are copied as they
// are, so the caller must first know that `s` is valid text.
void append_json_string(std::string &json, std::string_view s) {
    static const char digits[] = "0123456789abcdef";
    json.push_back('"');
    for (char ch : s) {
        // As a signed char, a byte from 0x80 up would be negative and be taken for a control
        // character below.
        auto c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            json.push_back('\\');
            json.push_back(ch);
        } else if (c < 0x20) {
            json += "\\u00";
            json.push_back(digits[c >> 4]);
            json.push_back(digits[c & 15]);
        } else {
            json.push_back(ch);
        }
    }
    json.push_back('"');
}

}  // namespace

// Items before the fault stay usable: if items() is 3, item 3 passes and item 4 throws. It returns
// for a valid template or an item number below 1, so a caller still needs its own answer for a
// missing item.
void refuse_faulty(const Template &tmpl, int item_no) {
    if (!tmpl.valid() && item_no > tmpl.items()) throw RecordError(TALLOW_BAD_TEMPLATE, tmpl.stop_reason());
}

ValueType item_value_type(const Template &tmpl, int item_no) {
    try {
        LayoutItem item = tmpl.layout().item(item_no);
        return ValueType{item.type, item.fixed, item.width};
    } catch (const std::out_of_range &) {
        // This goes first so that a template that stopped early is reported as the cause, rather
        // than as a missing item.
        refuse_faulty(tmpl, item_no);
        throw SqlError(kInvalidParameter, "the template has no item " + std::to_string(item_no));
    }
}

Currency parse_currency(std::string_view text) {
    Currency c;
    // The text is read without its surrounding spaces, but the message quotes it as given.
    item_forms::CurrencyFault fault = item_forms::read_currency(trimmed(text), true, c);
    if (fault != item_forms::CurrencyFault::None)
        throw SqlError(fault == item_forms::CurrencyFault::OutOfRange ? kOutOfRange : kBadText,
                       item_forms::currency_fault_text(fault, text));
    return c;
}

// The item's type picks the case, then the input's kind says which member of `input` to read. Each
// case ends in a return or a throw.
Value value_from_sql(const SqlInput &input, const ValueType &type) {
    switch (type.type) {
    case '%':
    case '&': {
        std::int64_t n = 0;
        if (input.kind == SqlInput::Integer) return integer_value(input.integer, type);
        if (input.kind == SqlInput::Real) {
            // The 9.2e18 bound keeps the cast inside 64 bits, beyond which it is undefined. 3.0 is
            // stored as 3, 3.5 goes to wrong_value, and 1e10 passes here but is out of range in
            // integer_value.
            if (std::isfinite(input.real) && input.real == std::floor(input.real) && std::fabs(input.real) < 9.2e18)
                return integer_value(static_cast<std::int64_t>(input.real), type);
            wrong_value(type, input.type_name + std::string(" ") + real_text(input.real));
        }
        if (input.kind == SqlInput::Decimal || input.kind == SqlInput::Text) {
            if (parse_integer(input.text, n)) return integer_value(n, type);
            // Text that does not read as an integer is malformed input, kBadText; a numeric such
            // as 1.5 is a proper number of the wrong kind, so it gets wrong_value's default
            // sqlstate.
            if (input.kind == SqlInput::Text)
                throw SqlError(kBadText, "'" + std::string(input.text) + "' is not an integer");
            wrong_value(type, "the numeric " + std::string(input.text));
        }
        wrong_value(type, input.type_name);
    }
    case '!':
    case '#': {
        double d = 0;
        // Past 2^53 a bigint may be rounded: 9007199254740993 becomes 9007199254740992.
        if (input.kind == SqlInput::Integer) return real_value(static_cast<double>(input.integer), type);
        if (input.kind == SqlInput::Real) return real_value(input.real, type);
        if (input.kind == SqlInput::Decimal || input.kind == SqlInput::Text) {
            if (parse_real(input.text, d)) return real_value(d, type);
            throw SqlError(kBadText, "'" + std::string(input.text) + "' is not a real number");
        }
        wrong_value(type, input.type_name);
    }
    case '@':
        if (input.kind == SqlInput::Integer) return currency_from_integer(input.integer);
        if (input.kind == SqlInput::Real) return currency_from_real(input.real);
        // A numeric is read from its decimal text and never passes through a double, so it stays
        // exact; a Real is rounded to ten-thousandths.
        if (input.kind == SqlInput::Decimal || input.kind == SqlInput::Text) return parse_currency(input.text);
        wrong_value(type, input.type_name);
    default:
        // Types not named above take strings. The bytes are copied unchanged, with neither the
        // item's width nor the encoding checked here.
        if (input.kind == SqlInput::Text || input.kind == SqlInput::Bytes) return std::string(input.text);
        wrong_value(type, input.type_name);
    }
}

// A value of the wrong kind is kBadText here, unlike in value_from_sql. ss_pack catches the
// SqlError and puts the value's position in front.
Value value_from_json(const JsonInput &input, const ValueType &type) {
    const std::string got = std::string("JSON ") + input.json_type;
    switch (type.type) {
    case '%':
    case '&': {
        std::int64_t n = 0;
        // The search for a point or exponent makes this stricter than value_from_sql: a JSON 2.0
        // is refused, though parse_integer alone would take it.
        if (input.kind == JsonInput::Number && input.text.find_first_of(".eE") == std::string_view::npos &&
            parse_integer(input.text, n))
            return integer_value(n, type);
        wrong_value(type, input.kind == JsonInput::Number ? "the JSON number " + std::string(input.text) : got, kBadText);
    }
    case '!':
    case '#': {
        double d = 0;
        if (input.kind == JsonInput::Number && parse_real(input.text, d)) return real_value(d, type);
        // JSON has no literals for these reals, so exactly these three strings stand for them; a
        // string such as "1.5" is refused.
        if (input.kind == JsonInput::String && (input.text == "NaN" || input.text == "Infinity" || input.text == "-Infinity")) {
            parse_real(input.text, d);
            return real_value(d, type);
        }
        wrong_value(type, got, kBadText);
    }
    case '@':
        // Both kinds are read as decimal text, so a currency keeps its exact digits whether or not
        // it is quoted.
        if (input.kind == JsonInput::Number || input.kind == JsonInput::String) return parse_currency(input.text);
        wrong_value(type, got, kBadText);
    default:
        if (input.kind == JsonInput::String) return std::string(input.text);
        // This reads back the form that append_json writes for strings that are not valid text.
        if (input.kind == JsonInput::Hex) return bytes_of_hex(input.text);
        if (input.kind == JsonInput::Null) return std::string();  // a null slot: an empty string
        wrong_value(type, got, kBadText);
    }
}

// The view points into `value` for a string and into `buffer` for a number, so both must outlive
// it. It is not null-terminated.
std::string_view item_text(const Value &value, int item_no, NumberText &buffer) {
    if (const auto *s = std::get_if<std::string>(&value)) {
        if (!valid_text(*s))
            throw SqlError(kNotInRepertoire,
                           "item " + std::to_string(item_no) + " is not valid text in the database's encoding " +
                               GetDatabaseEncodingName(),
                           "ss_unpack gives such a string as {\"hex\": \"...\"}.");
        return *s;
    }
    struct Visitor {
        // It must be a reference to the array: with a plain pointer, sizeof out would be the
        // pointer's size, not 64.
        NumberText &out;
        std::size_t operator()(std::int16_t n) const { return integer(n); }
        std::size_t operator()(std::int32_t n) const { return integer(n); }
        std::size_t operator()(float f) const { return copy(real_text(f)); }
        std::size_t operator()(double d) const { return copy(real_text(d)); }
        std::size_t operator()(Currency c) const { return copy(format_currency(c)); }
        // std::visit needs an overload for each alternative, but strings have already returned
        // above.
        std::size_t operator()(const std::string &) const { return 0; }
        std::size_t integer(long n) const {
            return static_cast<std::size_t>(std::to_chars(out, out + sizeof out, n).ptr - out);
        }
        std::size_t copy(const std::string &text) const { return text.copy(out, sizeof out); }
    };
    // The visit fills `buffer` and returns the number of characters written, which becomes the
    // view's length.
    return {buffer, std::visit(Visitor{buffer}, value)};
}

void append_json(std::string &json, const Value &value, bool (*is_text)(std::string_view) noexcept) {
    if (const auto *s = std::get_if<std::string>(&value)) {
        // The test comes first because append_json_string does not check the bytes; a string that
        // fails it is kept exactly, as hex.
        if (is_text(*s)) {
            append_json_string(json, *s);
        } else {
            json += "{\"hex\": \"";
            item_forms::append_hex(json, *s);
            json += "\"}";
        }
        return;
    }
    // Currency is quoted so that a reader holding JSON numbers as doubles loses no digits;
    // value_from_json takes the string back.
    if (std::holds_alternative<Currency>(value)) {
        append_json_string(json, format_currency(std::get<Currency>(value)));
        return;
    }
    NumberText buffer;
    // The item number 0 never reaches a message, since item_text uses it only for strings, which
    // have returned above.
    std::string_view number = item_text(value, 0, buffer);
    // Unquoted, these words would not be valid JSON, and jsonb_in in ss_unpack would reject the
    // whole array.
    if (number == "NaN" || number == "Infinity" || number == "-Infinity")
        append_json_string(json, number);
    else
        json += number;
}

}  // namespace tallow::pg
