#include "cli/real_chars.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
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

// Powers of ten that a double holds exactly.
constexpr double kExactPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// n x 10^k, correctly rounded to a double: one exact power and one rounding, for
// n < 2^53 and |k| <= 22.
double scaled(std::uint64_t n, int k) {
    return k >= 0 ? static_cast<double>(n) * kExactPowers[k] : static_cast<double>(n) / kExactPowers[-k];
}

// True when the float lies exactly halfway between n x 10^k and (n + 1) x 10^k, that is
// when 2 x value = (2n + 1) x 10^k, worked out in whole numbers.
bool halfway(float value, long long n, int k) {
    __extension__ typedef unsigned __int128 Whole;
    int q;
    const float fraction = std::frexp(value, &q);  // value = m x 2^(q - 24), m below 2^24
    const auto m = static_cast<Whole>(std::ldexp(fraction, 24));
    const int shift = q - 24 + 1;                  // 2 x value = m x 2^shift
    const auto odd = static_cast<Whole>(2 * n + 1);
    if (k >= 0) {  // m x 2^shift = odd x 10^k
        const Whole right = odd * static_cast<Whole>(kExactPowers[k]);
        if (shift >= 0) return shift < 64 && (m << shift) == right;
        return -shift < 24 && right < (Whole(1) << 24) && m == (right << -shift);
    }
    // m x 2^shift x 10^-k = odd
    const Whole left = m * static_cast<Whole>(kExactPowers[-k]);
    if (shift >= 0) return shift < 20 && (left << shift) == odd;
    return -shift < 100 && (left >> -shift) == odd && (left & ((Whole(1) << -shift) - 1)) == 0;
}

// The shortest decimal of a float, the nearest of them, without printf or strtod (whose
// long double arithmetic a WebAssembly build emulates, slowly): the decimals around the
// float are held to the interval of values that round to it, whose ends are doubles. A
// decimal lands on an end of it or two lie equally near only by a coincidence of the
// last bits; there, and for floats beyond 10^+-13, the answer is left to `shortest`
// (false).
bool shortest_float_fast(float value, Decimal &out) {
    const double d = value;
    if (!(d >= 1e-13 && d < 1e13)) return false;
    const float below = std::nextafter(value, 0.0f), above = std::nextafter(value, std::numeric_limits<float>::infinity());
    const double lo = (d + below) / 2, hi = std::isinf(above) ? d + (d - below) / 2 : (d + static_cast<double>(above)) / 2;
    const double slack = 4 * std::numeric_limits<double>::epsilon() * d;  // well above the rounding of any step
    const int e = static_cast<int>(std::floor(std::log10(d)));
    // the power of ten just above d has one digit, at the next exponent
    if (e + 1 <= 22 && e + 1 >= -22) {
        const double power = scaled(1, e + 1);
        if (power == lo || power == hi) return false;
        if (power > lo && power < hi) {
            out.digits = "1";
            out.exponent = e + 1;
            return true;
        }
    }
    for (int precision = 1; precision <= 9; ++precision) {
        const int k = e - (precision - 1);  // a candidate is n x 10^k with `precision` digits
        if (k < -22 || k > 22) return false;
        const double lowest = kExactPowers[precision - 1], highest = lowest * 10;
        const auto nearest = static_cast<long long>(std::nearbyint(k >= 0 ? d / kExactPowers[k] : d * kExactPowers[-k]));
        // the nearest decimal inside the interval, and the runner-up
        bool any = false, found = false;
        long long best = 0, runner_up = 0;
        double best_distance = 0, second = std::numeric_limits<double>::infinity();
        for (long long n = nearest - 2; n <= nearest + 2; ++n) {
            if (static_cast<double>(n) < lowest || static_cast<double>(n) >= highest) continue;
            any = true;
            const double c = scaled(static_cast<std::uint64_t>(n), k);
            if (c == lo || c == hi) return false;  // on an end: only exact arithmetic can tell
            if (!(c > lo && c < hi)) continue;
            const double distance = std::fabs(c - d);
            if (!found || distance < best_distance) {
                if (found) second = best_distance, runner_up = best;
                best = n;
                best_distance = distance;
                found = true;
            } else if (distance < second) {
                second = distance;
                runner_up = n;
            }
        }
        if (!any) return false;  // the estimate of the exponent was off
        if (found) {
            if (second - best_distance <= slack) {  // two about as near
                // exactly halfway between them (172562.625 at 8 digits): the even one,
                // as correct rounding gives; anything else needs exact arithmetic
                const long long low = std::min(best, runner_up);
                if (std::max(best, runner_up) != low + 1 || !halfway(value, low, k)) return false;
                best = low % 2 == 0 ? low : low + 1;
            }
            out.digits = std::to_string(best);
            out.exponent = e;
            return true;
        }
    }
    return false;
}

// A whole number below 2^128 in decimal.
std::string whole_text(double value) {
    __extension__ typedef unsigned __int128 Whole;
    auto n = static_cast<Whole>(value);
    std::string text;
    do {
        text.insert(text.begin(), static_cast<char>('0' + static_cast<int>(n % 10)));
        n /= 10;
    } while (n != 0);
    return text;
}

// The decimal written out in fixed form: 1234.5, 0.00012. A whole number is written with
// its exact digits (67108872, not the 67108870 that also reads back): as many characters,
// and nearer to the value.
std::string fixed_text(const Decimal &d, double value) {
    const std::string &s = d.digits;
    const int n = static_cast<int>(s.size());
    if (d.exponent >= n - 1) {
        if (value < 0x1p127) return whole_text(value);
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
        Decimal d;
        bool fast = false;
        if constexpr (std::is_same_v<Real, float>) fast = shortest_float_fast(std::fabs(value), d);
        if (!fast) d = shortest(std::fabs(value));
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

double shortest_as_double(float value) {
    if (!std::isfinite(value) || value == 0) return value;
    Decimal d;
    if (shortest_float_fast(std::fabs(value), d)) {
        while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
        const int digits = static_cast<int>(d.digits.size());
        // a whole number written in fixed form carries the float's exact digits
        if (d.exponent >= digits - 1 && fixed_text(d, std::fabs(value)).size() <= scientific_text(d).size()) return value;
        const int k = d.exponent - (digits - 1);
        if (k >= -22 && k <= 22) {  // at most 9 digits: n x 10^k rounded once, as strtod rounds it
            double x = scaled(static_cast<std::uint64_t>(std::strtoull(d.digits.c_str(), nullptr, 10)), k);
            return std::signbit(value) ? -x : x;
        }
    }
    char buffer[64];
    auto r = real_to_chars(buffer, buffer + sizeof buffer - 1, value);
    *r.ptr = '\0';
    return std::strtod(buffer, nullptr);
}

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
double shortest_as_double(float value) {
    char buffer[64];
    auto r = std::to_chars(buffer, buffer + sizeof buffer - 1, value);
    *r.ptr = '\0';
    return std::strtod(buffer, nullptr);
}
std::to_chars_result real_to_chars(char *first, char *last, double value) { return std::to_chars(first, last, value); }
std::to_chars_result real_to_chars(char *first, char *last, float value) { return std::to_chars(first, last, value); }
std::from_chars_result real_from_chars(const char *first, const char *last, double &value) {
    return std::from_chars(first, last, value);
}
std::from_chars_result real_from_chars(const char *first, const char *last, float &value) {
    return std::from_chars(first, last, value);
}
#else
double shortest_as_double(float value) { return portable::shortest_as_double(value); }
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
