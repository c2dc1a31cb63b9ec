// Numbers given on the command line, read with range checks, and numbers written for
// output. Every reader takes the whole text (an optional sign, no spaces) and names
// `what` (the option or item it came from) in its usage error.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tallow::cli {

std::int16_t parse_int16(std::string_view text, std::string_view what);
std::int32_t parse_int32(std::string_view text, std::string_view what);

// A decimal real (digits, point, exponent) or inf or nan, rounded to the nearest value
// of the type as strtod rounds: a value too small for the type becomes the nearest
// denormal, or a zero of its sign; a finite text beyond the largest finite value of the
// type (one that rounds to an infinity) is an error.
float parse_single(std::string_view text, std::string_view what);
double parse_double(std::string_view text, std::string_view what);

// A currency amount as an exact decimal with up to four places: the 64-bit count of
// ten-thousandths it stands for (12.5 gives 125000). No binary real is involved.
std::int64_t parse_currency(std::string_view text, std::string_view what);

// The shortest decimal text that reads back as the same value ("1.5", "1e+20", "nan").
std::string format_single(float value);
std::string format_double(double value);

// A count of ten-thousandths as a decimal with no trailing zeros ("12.5", "-0.0001", "3").
std::string format_currency(std::int64_t ten_thousandths);

}  // namespace tallow::cli
