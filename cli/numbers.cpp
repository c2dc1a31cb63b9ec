/*
 * Converts between command-line text and integers, reals and currency amounts, the last held as
 * whole ten-thousandths. Integers and reals go through from_chars-style calls that must consume
 * the whole text, while currency is read digit by digit in integer arithmetic so that no rounding
 * enters. Readers report bad text through one function that throws a usage error, so a returned
 * value has passed its checks.
 */
#include "cli/numbers.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <system_error>
#include <type_traits>

#include "cli/failure.h"
#include "cli/real_chars.h"

namespace tallow::cli {
namespace {

[[noreturn]] void bad_number(std::string_view text, std::string_view what, std::string_view expected) {
    usage_error("bad number '" + std::string(text) + "' for " + std::string(what) + ": " + std::string(expected));
}

// The text without one leading '+', which std::from_chars does not accept.
std::string_view without_plus(std::string_view text) {
    // A '+' before '-' stays, so that "+-5" is refused instead of being read as -5; a lone "+"
    // stays and is refused too.
    return text.size() > 1 && text[0] == '+' && text[1] != '-' ? text.substr(1) : text;
}

template <typename Int>
Int parse_integer(std::string_view text, std::string_view what) {
    const std::string expected = "a whole number from " + std::to_string(std::numeric_limits<Int>::min()) +
                                 " to " + std::to_string(std::numeric_limits<Int>::max());
    std::string_view digits = without_plus(text);
    Int value{};
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // Tested before the range, since from_chars moves end past all the digits even when the value
    // does not fit: for 16 bits "40000x" is reported as malformed and "40000" as out of range.
    if (digits.empty() || end != digits.data() + digits.size()) bad_number(text, what, expected);
    if (error == std::errc::result_out_of_range) bad_number(text, what, "out of range, " + expected);
    if (error != std::errc()) bad_number(text, what, expected);
    return value;
}

template <typename Real>
Real parse_real(std::string_view text, std::string_view what, std::string_view type_name) {
    const std::string expected = std::string("a ") + std::string(type_name) + " real such as 1.5, -2e10, inf or nan";
    std::string_view digits = without_plus(text);
    Real value{};
    auto [end, error] = real_from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || end != digits.data() + digits.size()) bad_number(text, what, expected);
    if (error == std::errc::result_out_of_range) {
        // Too small or too large for the type: strtod's rounding, correct to the last bit,
        // gives the nearest denormal or a zero of the text's sign for a tiny value, and
        // an infinity for one beyond the largest finite value, which is refused.
        std::string copy(digits);
        // strtof and strtod need the terminating zero that a string_view may lack, hence the copy.
        // Float text goes to strtof directly, because rounding to double first and then to float
        // could give a different last bit.
        Real rounded = std::is_same_v<Real, float> ? static_cast<Real>(std::strtof(copy.c_str(), nullptr))
                                                   : static_cast<Real>(std::strtod(copy.c_str(), nullptr));
        // For a double, "1e400" rounds to infinity and is refused, while "1e-400" becomes 0 and is
        // returned.
        if (std::isinf(rounded)) bad_number(text, what, std::string("out of range for a ") + std::string(type_name) + " real");
        return rounded;
    }
    if (error != std::errc()) bad_number(text, what, expected);
    return value;
}

template <typename Real>
std::string format_real(Real value) {
    // The sign and payload of a NaN are dropped, so each one prints the same.
    if (std::isnan(value)) return "nan";
    char buffer[64];
    auto [end, error] = real_to_chars(buffer, buffer + sizeof buffer, value);
    return error == std::errc() ? std::string(buffer, end) : std::string("?");
}

}  // namespace

std::int16_t parse_int16(std::string_view text, std::string_view what) { return parse_integer<std::int16_t>(text, what); }

std::int32_t parse_int32(std::string_view text, std::string_view what) { return parse_integer<std::int32_t>(text, what); }

float parse_single(std::string_view text, std::string_view what) { return parse_real<float>(text, what, "single"); }

double parse_double(std::string_view text, std::string_view what) { return parse_real<double>(text, what, "double"); }

// Gathers all digits into one integer, counts those after the point, then scales to four places:
// "-12.5" gives 125 with one place, three more factors of ten make 125000, and the sign gives
// -125000.
std::int64_t parse_currency(std::string_view text, std::string_view what) {
    const char *expected = "a decimal with up to four places from -922337203685477.5808 to 922337203685477.5807";
    std::string_view rest = text;
    bool negative = false;
    if (!rest.empty() && (rest[0] == '-' || rest[0] == '+')) {
        negative = rest[0] == '-';
        rest.remove_prefix(1);
    }
    std::uint64_t count = 0;  // ten-thousandths, as a magnitude
    int places = -1;          // digits after the point; -1 before the point
    bool any_digit = false;
    for (char c : rest) {
        // Only the first point is taken here; a second one falls through to the digit test and is
        // refused.
        if (c == '.' && places < 0) {
            places = 0;
            continue;
        }
        if (c < '0' || c > '9') bad_number(text, what, expected);
        // A fifth decimal is refused even when it is zero, so "1.00000" is an error.
        if (places == 4) bad_number(text, what, "currency has at most four decimal places");
        if (places >= 0) ++places;
        any_digit = true;
        if (__builtin_mul_overflow(count, 10u, &count) ||
            __builtin_add_overflow(count, static_cast<unsigned>(c - '0'), &count))
            bad_number(text, what, std::string("out of range, ") + expected);
    }
    // Refuses "", "-" and "."; a digit on either side of the point is enough, so ".5" and "5." are
    // read.
    if (!any_digit) bad_number(text, what, expected);
    for (int scale = places < 0 ? 0 : places; scale < 4; ++scale)
        if (__builtin_mul_overflow(count, 10u, &count)) bad_number(text, what, std::string("out of range, ") + expected);
    // The negative range reaches one further than the positive: 9223372036854775808 is allowed
    // only with a minus sign.
    const std::uint64_t limit = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + (negative ? 1 : 0);
    if (count > limit) bad_number(text, what, std::string("out of range, ") + expected);
    // Negating while still unsigned lets the lowest value through, whose magnitude has no positive
    // int64_t.
    return negative ? static_cast<std::int64_t>(0 - count) : static_cast<std::int64_t>(count);
}

std::string format_single(float value) { return format_real(value); }

std::string format_double(double value) { return format_real(value); }

std::string format_currency(std::int64_t ten_thousandths) {
    bool negative = ten_thousandths < 0;
    // Negated as unsigned, because negating the lowest int64_t would overflow.
    std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(ten_thousandths) : static_cast<std::uint64_t>(ten_thousandths);
    // The sign is written apart from the whole part, which is 0 for amounts such as -0.0001 and
    // would lose it.
    std::string text = (negative ? "-" : "") + std::to_string(magnitude / 10000);
    std::uint64_t fraction = magnitude % 10000;
    if (fraction != 0) {
        // For 125000 the fraction is 5000: 15000 without its first digit is "5000", trimmed to
        // "5", which gives "12.5". A fraction of 1 becomes "0001".
        std::string digits = std::to_string(fraction + 10000).substr(1);  // four digits, leading zeros kept
        digits.erase(digits.find_last_not_of('0') + 1);
        text += '.' + digits;
    }
    return text;
}

}  // namespace tallow::cli
