// Reals as text and back, in the forms of std::to_chars (the shortest text that reads back
// as the same value, fixed or scientific, whichever is shorter) and std::from_chars (the
// general syntax: an optional '-', digits with an optional point and exponent, inf,
// infinity, nan). The tool uses the standard library's own functions; a standard library
// without them for floating point (the WebAssembly build's) gets the portable forms
// below, which give the same text and the same values.
#pragma once

#include <charconv>

namespace tallow::cli {

std::to_chars_result real_to_chars(char *first, char *last, double value);
std::to_chars_result real_to_chars(char *first, char *last, float value);
std::from_chars_result real_from_chars(const char *first, const char *last, double &value);
std::from_chars_result real_from_chars(const char *first, const char *last, float &value);
// The double that the shortest text of a float reads back as (what a JSON reader makes of
// the float written as text): 0.1f gives 0.1, not 0.100000001490116.
double shortest_as_double(float value);

namespace portable {
double shortest_as_double(float value);
// The same over snprintf and strtod only, built everywhere so that tests hold them to the
// standard library's results.
std::to_chars_result real_to_chars(char *first, char *last, double value);
std::to_chars_result real_to_chars(char *first, char *last, float value);
std::from_chars_result real_from_chars(const char *first, const char *last, double &value);
std::from_chars_result real_from_chars(const char *first, const char *last, float &value);
}  // namespace portable

}  // namespace tallow::cli
