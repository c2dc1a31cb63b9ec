// What both SQL extensions say and read alike about an item's value: the type a template
// gives it, the message for a value of the wrong kind, currency as an exact decimal text
// and bytes as hexadecimal digits. Each extension raises its own host's errors from the
// faults these report.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tallow11/tallow11.hpp"

namespace tallow::item_forms {

// The type of one value of a host record, as a template describes it.
struct ValueType {
    char type;   // '%', '&', '!', '#', '@' or '$'
    bool fixed;  // "$*n"
    int width;   // n of "$*n"
};

// The values a host record of `tmpl` holds, in order: one per number and fixed string,
// one per string behind each slot.
std::vector<ValueType> host_record_values(const Template &tmpl);

// The type text of a value type: "%", "$*5", ...
std::string type_text(const ValueType &type);
// The message for a value of the wrong kind: "an item of type % takes a 16-bit integer,
// not <got>".
std::string wrong_value_text(const ValueType &type, const std::string &got);

// Ten-thousandths in one currency unit.
inline constexpr std::int64_t kCurrencyScale = 10000;
// The message for a number too large for a currency item.
inline constexpr const char *kCurrencyOutOfRange = "the value is out of range for a currency item";

// Currency as a decimal text with no trailing zeros after the point: 123456 is "12.3456",
// 50000 is "5", -5 is "-0.0005".
std::string format_currency(Currency value);

// Why a decimal text gives no currency.
enum class CurrencyFault { None, NotDecimal, TooManyPlaces, OutOfRange };
// Reads a decimal text with at most four places, an optional sign and point, into `out`.
// With `extra_zeros`, zeros past the fourth place are allowed (1.50000 is 1.5). Returns
// the fault, None when `out` holds the value.
CurrencyFault read_currency(std::string_view text, bool extra_zeros, Currency &out);
// The message for `fault` reading `text`: "'x' is not a decimal number", ...
std::string currency_fault_text(CurrencyFault fault, std::string_view text);
// A currency from a whole number of units, or from a real rounded to the nearest
// ten-thousandth; false when it does not fit 64 bits of ten-thousandths.
bool currency_from_integer(std::int64_t n, Currency &out);
bool currency_from_real(double d, Currency &out);

// Appends two lower-case hexadecimal digits per byte of `bytes` to `out`.
void append_hex(std::string &out, std::string_view bytes);
// The bytes that the hexadecimal digits `hex` stand for, into `out`; the message saying
// why `hex` is none (odd length, not a digit), or nullptr.
const char *read_hex(std::string_view hex, std::string &out);

}  // namespace tallow::item_forms
