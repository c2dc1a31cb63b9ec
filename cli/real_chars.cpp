#include "cli/real_chars.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <system_error>
#include <type_traits>

namespace tallow::cli {
namespace portable {
namespace {

// A decimal in scientific form: the digits d1 d2 ... dn of d1.d2...dn x 10^exponent.
struct Decimal {
    std::string digits;
    int exponent = 0;
};

// `value` rounded to `precision` significant digits, as printf's %e rounds it (correctly).
Decimal rounded(double value, int precision) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*e", precision - 1, value);
    Decimal d;
    const char *p = buffer;
    for (; *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') d.digits += *p;
    d.exponent = std::atoi(p + 1);
    return d;
}

// The decimal one unit of its last digit above (step +1) or below (step -1), with as many
// digits: 9.99e5 + 1 is 1.00e6, 1.00e6 - 1 is 9.99e5.
Decimal neighbour(Decimal d, int step) {
    std::string &s = d.digits;
    std::size_t i = s.size();
    while (i-- > 0) {
        if (step > 0 && s[i] == '9') {
            s[i] = '0';
            continue;
        }
        if (step < 0 && s[i] == '0') {
            s[i] = '9';
            continue;
        }
        s[i] = static_cast<char>(s[i] + step);
        break;
    }
    if (step > 0 && i == std::string::npos) {  // 9.99 became 0.00: one more place
        s.insert(s.begin(), '1');
        s.pop_back();
        ++d.exponent;
    } else if (step < 0 && s[0] == '0') {  // 1.00 became 0.99: one place fewer
        s.erase(s.begin());
        s.push_back('9');
        --d.exponent;
    }
    return d;
}

template <typename Real>
Real read_back(const Decimal &d) {
    std::string text = d.digits.substr(0, 1) + "." + d.digits.substr(1) + "e" + std::to_string(d.exponent);
    if constexpr (std::is_same_v<Real, float>) return std::strtof(text.c_str(), nullptr);
    else return std::strtod(text.c_str(), nullptr);
}

// The shortest decimal that reads back as `value` (finite, positive), the nearest of them
// to it: at each length the correctly rounded one, or where that misses (beside a power of
// two, where the values around are unevenly spaced) a neighbour of it.
template <typename Real>
Decimal shortest(Real value) {
    constexpr int kMost = std::numeric_limits<Real>::max_digits10;
    for (int precision = 1; precision < kMost; ++precision) {
        Decimal d = rounded(static_cast<double>(value), precision);
        if (read_back<Real>(d) == value) return d;
        for (int step : {-1, 1}) {
            Decimal n = neighbour(d, step);
            if (n.digits[0] != '0' && read_back<Real>(n) == value) return n;
        }
    }
    return rounded(static_cast<double>(value), kMost);
}

// The decimal written out in fixed form: 1234.5, 0.00012. A whole number is written with
// its exact digits (67108872, not the 67108870 that also reads back): as many characters,
// and nearer to the value.
std::string fixed_text(const Decimal &d, double value) {
    const std::string &s = d.digits;
    const int n = static_cast<int>(s.size());
    if (d.exponent >= n - 1) {
        char buffer[320];
        std::snprintf(buffer, sizeof buffer, "%.0f", value);
        return buffer;
    }
    if (d.exponent >= 0)
        return s.substr(0, static_cast<std::size_t>(d.exponent + 1)) + "." + s.substr(static_cast<std::size_t>(d.exponent + 1));
    return "0." + std::string(static_cast<std::size_t>(-d.exponent - 1), '0') + s;
}

// The decimal in scientific form as printf's %e writes it: 1.5e+20, 1e-05.
std::string scientific_text(const Decimal &d) {
    std::string text = d.digits.substr(0, 1);
    if (d.digits.size() > 1) text += "." + d.digits.substr(1);
    int e = d.exponent < 0 ? -d.exponent : d.exponent;
    text += d.exponent < 0 ? "e-" : "e+";
    if (e < 10) text += '0';
    return text + std::to_string(e);
}

template <typename Real>
std::to_chars_result to_chars_shortest(char *first, char *last, Real value) {
    std::string text = std::signbit(value) ? "-" : "";
    if (std::isnan(value)) {
        text += "nan";
    } else if (std::isinf(value)) {
        text += "inf";
    } else if (value == 0) {
        text += "0";
    } else {
        Decimal d = shortest(std::fabs(value));
        while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
        std::string fixed = fixed_text(d, static_cast<double>(std::fabs(value))), scientific = scientific_text(d);
        text += fixed.size() <= scientific.size() ? fixed : scientific;  // a tie goes to fixed
    }
    if (text.size() > static_cast<std::size_t>(last - first)) return {last, std::errc::value_too_large};
    std::memcpy(first, text.data(), text.size());
    return {first + text.size(), std::errc()};
}

bool starts_with_nocase(const char *p, const char *last, const char *word) {
    for (; *word != '\0'; ++p, ++word)
        if (p == last || (*p | 0x20) != *word) return false;
    return true;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The end of the longest text at `first` that from_chars reads as a real; `first` when
// there is none.
const char *real_text_end(const char *first, const char *last) {
    const char *p = first;
    if (p != last && *p == '-') ++p;
    if (starts_with_nocase(p, last, "inf")) return starts_with_nocase(p, last, "infinity") ? p + 8 : p + 3;
    if (starts_with_nocase(p, last, "nan")) {
        p += 3;
        if (p != last && *p == '(') {  // nan(chars), chars of letters, digits and '_'
            const char *q = p + 1;
            while (q != last && (is_digit(*q) || ((*q | 0x20) >= 'a' && (*q | 0x20) <= 'z') || *q == '_')) ++q;
            if (q != last && *q == ')') p = q + 1;
        }
        return p;
    }
    bool any_digit = false;
    while (p != last && is_digit(*p)) ++p, any_digit = true;
    if (p != last && *p == '.') {
        ++p;
        while (p != last && is_digit(*p)) ++p, any_digit = true;
    }
    if (!any_digit) return first;
    if (p != last && (*p | 0x20) == 'e') {
        const char *q = p + 1;
        if (q != last && (*q == '+' || *q == '-')) ++q;
        if (q != last && is_digit(*q)) {
            while (q != last && is_digit(*q)) ++q;
            p = q;
        }
    }
    return p;
}

template <typename Real>
std::from_chars_result from_chars_general(const char *first, const char *last, Real &value) {
    const char *end = real_text_end(first, last);
    if (end == first) return {first, std::errc::invalid_argument};
    std::string text(first, end);
    Real read;
    if constexpr (std::is_same_v<Real, float>) read = std::strtof(text.c_str(), nullptr);
    else read = std::strtod(text.c_str(), nullptr);
    // Out of range: a finite text beyond the largest value, or one with a digit other than
    // 0 that comes to zero. The value is then left as it was.
    bool special = std::isinf(read) ? text.find_first_of("iI") == std::string::npos
                                    : read == 0 && text.find_first_of("123456789") < text.find_first_of("eE");
    if (special) return {end, std::errc::result_out_of_range};
    value = read;
    return {end, std::errc()};
}

}  // namespace

std::to_chars_result real_to_chars(char *first, char *last, double value) { return to_chars_shortest(first, last, value); }
std::to_chars_result real_to_chars(char *first, char *last, float value) { return to_chars_shortest(first, last, value); }
std::from_chars_result real_from_chars(const char *first, const char *last, double &value) {
    return from_chars_general(first, last, value);
}
std::from_chars_result real_from_chars(const char *first, const char *last, float &value) {
    return from_chars_general(first, last, value);
}

}  // namespace portable

// libstdc++ has the floating-point forms (and says so by __cpp_lib_to_chars); the libc++
// of the WebAssembly build does not.
#if defined(__cpp_lib_to_chars)
std::to_chars_result real_to_chars(char *first, char *last, double value) { return std::to_chars(first, last, value); }
std::to_chars_result real_to_chars(char *first, char *last, float value) { return std::to_chars(first, last, value); }
std::from_chars_result real_from_chars(const char *first, const char *last, double &value) {
    return std::from_chars(first, last, value);
}
std::from_chars_result real_from_chars(const char *first, const char *last, float &value) {
    return std::from_chars(first, last, value);
}
#else
std::to_chars_result real_to_chars(char *first, char *last, double value) { return portable::real_to_chars(first, last, value); }
std::to_chars_result real_to_chars(char *first, char *last, float value) { return portable::real_to_chars(first, last, value); }
std::from_chars_result real_from_chars(const char *first, const char *last, double &value) {
    return portable::real_from_chars(first, last, value);
}
std::from_chars_result real_from_chars(const char *first, const char *last, float &value) {
    return portable::real_from_chars(first, last, value);
}
#endif

}  // namespace tallow::cli
