/*
 * Settles empty inputs and numbers below 1 here, then passes pointers and lengths to the routines
 * that scan() supplies and turns their answers into offsets or views of the caller's text.
 */
#include "fields/kernels/occurrence_scan.h"

#include "fields/kernels/scan_dispatch.h"

namespace tallow::fields {

// Each scan hands the non-empty pattern to the implementation chosen for this processor.

std::size_t next_occurrence(std::string_view text, std::string_view pattern, std::size_t from) noexcept {
    // Tested before the empty pattern, so that one is not found at the end of the text; it also
    // keeps the subtraction below from wrapping.
    if (from >= text.size()) return npos;
    if (pattern.empty()) return from;
    std::size_t at = scan().find(text.data() + from, text.size() - from, pattern.data(), pattern.size());
    // The routine counts from the shifted start: a hit at 2 with `from` 3 is offset 5. Adding to
    // npos would wrap into a plausible offset.
    return at == npos ? npos : from + at;
}

std::size_t nth_occurrence(std::string_view text, std::string_view pattern, long n) noexcept {
    if (n < 1 || text.empty()) return npos;
    if (pattern.empty()) return 0;
    return scan().nth(text.data(), text.size(), pattern.data(), pattern.size(), static_cast<std::size_t>(n));
}

std::string_view nth_field(std::string_view text, std::string_view pattern, long k) noexcept {
    // An empty pattern is not caught here; get_field rules it out before calling.
    if (k < 1 || text.empty()) return {};
    FieldSpan f = scan().field(text.data(), text.size(), pattern.data(), pattern.size(), static_cast<std::size_t>(k));
    // substr would throw on npos, which ends the program in a noexcept function.
    if (f.start == npos) return {};
    return text.substr(f.start, f.stop - f.start);
}

std::size_t count_occurrences(std::string_view text, std::string_view pattern) noexcept {
    if (text.empty() || pattern.empty()) return 0;
    return scan().count(text.data(), text.size(), pattern.data(), pattern.size());
}

}  // namespace tallow::fields
