// Conversions of item values between SQL, JSON and the record functions.
#include "sql/record_values.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

namespace tallow::sql {
namespace {

// Being [[noreturn]] lets the switch cases below end in this call without a return or a fall into
// the next case.
[[noreturn]] void wrong_value(const ValueType &type, const std::string &got) {
    throw SqlError(item_forms::wrong_value_text(type, got));
}

// Names the value's type at the time of the call. A numeric check made before it may have
// converted a text: '1.5' given for an integer item is reported as REAL.
std::string sql_type_name(sqlite3_value *value) {
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER: return "INTEGER";
    case SQLITE_FLOAT: return "REAL";
    case SQLITE_TEXT: return "TEXT";
    case SQLITE_BLOB: return "BLOB";
    default: return "NULL";
    }
}

// An integer item's value, checked against the item's range.
Value integer_value(std::int64_t n, const ValueType &type) {
    if (type.type == '%') {
        if (n < INT16_MIN || n > INT16_MAX) throw SqlError(std::to_string(n) + " is out of range for a 16-bit integer item");
        // The cast selects the 16-bit alternative of Value. 40000 is refused here but fits a '&'
        // item, which takes the 32-bit path below.
        return static_cast<std::int16_t>(n);
    }
    if (n < INT32_MIN || n > INT32_MAX) throw SqlError(std::to_string(n) + " is out of range for a 32-bit integer item");
    return static_cast<std::int32_t>(n);
}

// A real item's value; a finite double too large for a single real is refused.
Value real_value(double d, const ValueType &type) {
    if (type.type == '#') return d;
    // Infinities and NaN pass, since a float can hold them. A finite 1e39 must stop here, because
    // converting a double beyond the float range is undefined.
    if (std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max())
        throw SqlError(std::to_string(d) + " is out of range for a single real item");
    return static_cast<float>(d);
}

// A currency from a real, rounded to the nearest ten-thousandth.
Currency currency_from_real(double d) {
    Currency c;
    if (!item_forms::currency_from_real(d, c)) throw SqlError(item_forms::kCurrencyOutOfRange);
    return c;
}

Currency currency_from_integer(std::int64_t n) {
    Currency c;
    if (!item_forms::currency_from_integer(n, c)) throw SqlError(item_forms::kCurrencyOutOfRange);
    return c;
}

std::string bytes_of_hex(std::string_view hex) {
    std::string bytes;
    // read_hex returns null on success and otherwise the reason, which becomes the error's text.
    if (const char *why = item_forms::read_hex(hex, bytes)) throw SqlError(why);
    return bytes;
}

// JSON has no number for NaN or the infinities, so they become strings, in the spellings
// real_from_json accepts.
nlohmann::json real_to_json(double d, bool single) {
    if (std::isnan(d)) return "NaN";
    if (std::isinf(d)) return d > 0 ? "Infinity" : "-Infinity";
    if (!single) return d;
    // The shortest text that reads back as the same single real, as a JSON number.
    char text[64];
    // The cast to float matters: to_chars then gives the digits that identify the single, and
    // parsing them as a double turns 0.1f into 0.1 instead of 0.10000000149011612.
    auto [end, ec] = std::to_chars(text, text + sizeof text, static_cast<float>(d));
    double shortest = 0;
    std::from_chars(text, end, shortest);
    (void)ec;
    return shortest;
}

// Only the three exact spellings are read from a string. A JSON "1.5" is refused, although the SQL
// text '1.5' is accepted for the same item by value_from_sql.
double real_from_json(const nlohmann::json &json, const ValueType &type) {
    if (json.is_number()) return json.get<double>();
    if (json.is_string()) {
        const auto &s = json.get_ref<const std::string &>();
        if (s == "NaN") return std::numeric_limits<double>::quiet_NaN();
        if (s == "Infinity") return std::numeric_limits<double>::infinity();
        if (s == "-Infinity") return -std::numeric_limits<double>::infinity();
    }
    wrong_value(type, "JSON " + std::string(json.type_name()));
}

}  // namespace

Currency parse_currency(std::string_view text) {
    Currency c;
    item_forms::CurrencyFault fault = item_forms::read_currency(text, false, c);
    if (fault != item_forms::CurrencyFault::None) throw SqlError(item_forms::currency_fault_text(fault, text));
    return c;
}

// The item's type character decides which SQL types are accepted. NULL is refused for every item
// type, and nothing is stored until the value has passed its check.
Value value_from_sql(sqlite3_value *value, const ValueType &type) {
    int sql_type = sqlite3_value_type(value);
    switch (type.type) {
    case '%':
    case '&':
        // sqlite3_value_numeric_type lets a text that looks like an integer through, so '12' is
        // stored as 12. A REAL is refused even when it is whole.
        if (sqlite3_value_numeric_type(value) != SQLITE_INTEGER) wrong_value(type, sql_type_name(value));
        return integer_value(sqlite3_value_int64(value), type);
    case '!':
    case '#': {
        int numeric = sqlite3_value_numeric_type(value);
        if (numeric != SQLITE_INTEGER && numeric != SQLITE_FLOAT) wrong_value(type, sql_type_name(value));
        return real_value(sqlite3_value_double(value), type);
    }
    case '@':
        // Tested on the type the value arrived with, not its numeric type, so decimal text is read
        // as text and loses no digits on the way through a double.
        if (sql_type == SQLITE_TEXT) return parse_currency(arg_bytes(value));
        if (sql_type == SQLITE_INTEGER) return currency_from_integer(sqlite3_value_int64(value));
        if (sql_type == SQLITE_FLOAT) return currency_from_real(sqlite3_value_double(value));
        wrong_value(type, sql_type_name(value));
    default:
        // Numbers are not turned into text for a string item. Text and blobs both pass as their
        // bytes, whatever the item's width.
        if (sql_type != SQLITE_TEXT && sql_type != SQLITE_BLOB) wrong_value(type, sql_type_name(value));
        return std::string(arg_bytes(value));
    }
}

void result_value(sqlite3_context *ctx, const Value &value) noexcept {
    struct Visitor {
        sqlite3_context *ctx;
        void operator()(std::int16_t n) const { sqlite3_result_int(ctx, n); }
        void operator()(std::int32_t n) const { sqlite3_result_int(ctx, n); }
        // SQLite stores a NaN as NULL, which reads as "no such item": the text 'NaN' instead,
        // as ss_unpack writes it
        void operator()(float f) const { real(f); }
        void operator()(double d) const { real(d); }
        void real(double d) const {
            // The literal outlives the call, so SQLite need not copy it. Infinities go out as
            // ordinary doubles.
            if (std::isnan(d)) sqlite3_result_text(ctx, "NaN", 3, SQLITE_STATIC);
            else sqlite3_result_double(ctx, d);
        }
        void operator()(Currency c) const {
            std::string text = format_currency(c);
            // SQLITE_TRANSIENT makes SQLite copy the text, which is destroyed when this operator
            // returns.
            sqlite3_result_text(ctx, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        }
        void operator()(const std::string &s) const { result_string(ctx, s); }
    };
    // Formatting a currency may allocate and throw. An exception leaving this noexcept function
    // would end the process, so it is reported to SQLite as out of memory.
    try {
        std::visit(Visitor{ctx}, value);
    } catch (...) {
        sqlite3_result_error_nomem(ctx);
    }
}

nlohmann::json value_to_json(const Value &value) {
    struct Visitor {
        nlohmann::json operator()(std::int16_t n) const { return n; }
        nlohmann::json operator()(std::int32_t n) const { return n; }
        nlohmann::json operator()(float f) const { return real_to_json(f, true); }
        nlohmann::json operator()(double d) const { return real_to_json(d, false); }
        // Given as a string, since a JSON number read as a double could not hold every digit of a
        // large currency.
        nlohmann::json operator()(Currency c) const { return format_currency(c); }
        nlohmann::json operator()(const std::string &s) const {
            // A JSON string must be UTF-8, and dumping other bytes would throw. A lone byte 80
            // becomes {"hex": "80"}, which value_from_json turns back into the byte.
            if (is_utf8(s)) return s;
            std::string hex;
            item_forms::append_hex(hex, s);
            return nlohmann::json{{"hex", hex}};
        }
    };
    return std::visit(Visitor{}, value);
}

// The inverse of value_to_json, though somewhat wider: a currency may also be a JSON number, and a
// string item may be null. Null for any other item type is an error.
Value value_from_json(const nlohmann::json &json, const ValueType &type) {
    switch (type.type) {
    case '%':
    case '&':
        // A number written as 3.0 is a float to the JSON library and is refused, though its value
        // is whole.
        if (json.is_number_integer()) {
            // Above INT64_MAX the signed read would wrap: 18446744073709551615 would become -1 and
            // pass the range check. INT64_MAX stands in for it, which integer_value refuses for
            // both item types.
            if (json.is_number_unsigned() && json.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX))
                return integer_value(INT64_MAX, type);
            return integer_value(json.get<std::int64_t>(), type);
        }
        wrong_value(type, "JSON " + std::string(json.type_name()));
    case '!':
    case '#': return real_value(real_from_json(json, type), type);
    case '@':
        if (json.is_string()) return parse_currency(json.get_ref<const std::string &>());
        // The parser holds non-negative integers as unsigned, so of parsed integers this branch
        // sees the negative ones.
        if (json.is_number_integer() && !json.is_number_unsigned()) return currency_from_integer(json.get<std::int64_t>());
        if (json.is_number_unsigned()) {
            auto u = json.get<std::uint64_t>();
            // Dividing the limit by the scale avoids an overflow in the test itself. With
            // ten-thousandths the largest whole amount is 922337203685477, which also fits the
            // cast below.
            if (u > static_cast<std::uint64_t>(INT64_MAX / item_forms::kCurrencyScale))
                throw SqlError(item_forms::kCurrencyOutOfRange);
            return currency_from_integer(static_cast<std::int64_t>(u));
        }
        if (json.is_number_float()) return currency_from_real(json.get<double>());
        wrong_value(type, "JSON " + std::string(json.type_name()));
    default:
        if (json.is_string()) return json.get<std::string>();
        if (json.is_null()) return std::string();  // a null slot: an empty string
        // The order counts: contains() must come before the lookup, as [] on a const object
        // requires the key to exist. An object with a second key is refused.
        if (json.is_object() && json.size() == 1 && json.contains("hex") && json["hex"].is_string())
            return bytes_of_hex(json["hex"].get_ref<const std::string &>());
        wrong_value(type, "JSON " + std::string(json.type_name()));
    }
}

}  // namespace tallow::sql
