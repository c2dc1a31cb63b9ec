#include "fields/kernels/field_search.h"

#include <algorithm>
#include <cstring>

#include "fields/kernels/occurrence_scan.h"
#include "fields/kernels/occurrence_scan_nocase.h"

namespace tallow::fields {
namespace {

// Whether `n` bytes at `a` and `b` compare equal, byte by byte; a zero byte that both
// hold at the same place ends the comparison as equal. With `nocase`, A to Z compare as
// a to z.
bool bounded_equal(const char *a, const char *b, std::size_t n, bool nocase) noexcept {
    if (n == 0) return true;
    if (!nocase) return std::strncmp(a, b, n) == 0;
    for (std::size_t i = 0; i < n; ++i) {
        std::uint8_t x = fold_ascii(static_cast<std::uint8_t>(a[i]));
        if (x != fold_ascii(static_cast<std::uint8_t>(b[i]))) return false;
        if (x == 0) return true;
    }
    return true;
}

// Whether the field of `s` that begins at `start` and ends at offset `end` matches `t`.
// The prefix match reads on past the field, up to the end of `s`.
bool field_matches(int type, bool nocase, std::string_view s, std::size_t start, std::size_t end,
                   std::string_view t) noexcept {
    std::string_view field = s.substr(start, end - start);
    switch (type) {
    case kWholeField: return field.size() == t.size() && bounded_equal(field.data(), t.data(), field.size(), nocase);
    case kPrefix: return bounded_equal(s.data() + start, t.data(), std::min(t.size(), s.size() - start), nocase);
    default:
        return (nocase ? nth_occurrence_nocase(field, t, 1) : nth_occurrence(field, t, 1)) != npos;
    }
}

}  // namespace

long find_field(std::string_view source, std::string_view delimiter, long start_field, std::string_view search_text,
                int mode, long last_field) noexcept {
    int type = mode & kMatchTypeBits;
    bool nocase = (mode & kIgnoreCase) != 0;
    if (type == kNoMatchType) return -1;
    std::size_t start = 0;
    for (long k = 1; k <= last_field; ++k) {
        std::size_t next = delimiter.empty() ? npos : next_occurrence(source, delimiter, start);
        std::size_t end = next == npos ? source.size() : next;
        if (k >= start_field && field_matches(type, nocase, source, start, end, search_text)) return k;
        if (next == npos) return 0;
        start = next + delimiter.size();
    }
    return 0;
}

}  // namespace tallow::fields
