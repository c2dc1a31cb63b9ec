// DS_FINDFIELD: the first field, from a given number on, that matches a search text as
// a whole, as a prefix or by containing it, with or without regard to ASCII case.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "fields/find_occurrence.h"
#include "fields/find_occurrence_nocase.h"
#include "fields/occurrences.h"
#include "host/host_strings.h"
#include "tallow11/tallow11.h"

using namespace tallow;

namespace {

enum MatchType { kNoMatch = 0, kWhole = 1, kPrefix = 2, kContains = 3 };
constexpr std::int16_t kCaseFree = 4;

// Whether `n` bytes at `a` and `b` compare equal, byte by byte; a zero byte that both
// hold at the same place ends the comparison as equal. With `nocase`, A to Z compare as
// a to z.
bool bounded_equal(const std::uint8_t *a, const std::uint8_t *b, std::uint16_t n, bool nocase) noexcept {
    if (n == 0) return true;
    if (!nocase) return std::strncmp(reinterpret_cast<const char *>(a), reinterpret_cast<const char *>(b), n) == 0;
    for (std::uint16_t i = 0; i < n; ++i) {
        std::uint8_t x = fold_ascii(a[i]);
        if (x != fold_ascii(b[i])) return false;
        if (x == 0) return true;
    }
    return true;
}

// Whether the field of `s` that begins at `start` and ends at offset `end` matches `t`.
// The prefix match reads on past the field, up to the end of `s`.
bool field_matches(int type, bool nocase, HostBytes s, std::uint16_t start, std::uint16_t end, HostBytes t) noexcept {
    const std::uint8_t *field = s.data + start;
    auto field_len = static_cast<std::uint16_t>(end - start);
    switch (type) {
    case kWhole: return field_len == t.len && bounded_equal(field, t.data, field_len, nocase);
    case kPrefix: return bounded_equal(field, t.data, std::min<std::uint16_t>(t.len, static_cast<std::uint16_t>(s.len - start)), nocase);
    default:
        return (nocase ? find_occurrence_nocase : find_occurrence)(field, field_len, t.data, t.len, 1) != nullptr;
    }
}

}  // namespace

// The number of the first field at or after `start_field` (1 or less: the first) that
// matches `search_text` by the match type in bits 0-1 of `mode`, ignoring ASCII case
// when bit 2 is set; 0 when none does; -1 when the match type is 0. With an empty
// delimiter the whole source is field 1. Field numbers go up to 32767: fields beyond
// cannot be reported and are not tested.
int16_t DS_FINDFIELD(HostString source, HostString delimiter, const int16_t *start_field, HostString search_text,
                     const int16_t *mode) {
    std::int16_t m = read_int16(mode);
    int type = m & 3;
    bool nocase = (m & kCaseFree) != 0;
    if (type == kNoMatch) return -1;
    std::int16_t first = read_int16(start_field);
    HostBytes s = host_bytes(source), d = host_bytes(delimiter), t = host_bytes(search_text);
    std::uint16_t start = 0;
    for (std::int16_t k = 1;; ++k) {
        std::int32_t next = d.len == 0 ? -1 : next_occurrence(s, d, start);
        auto end = static_cast<std::uint16_t>(next < 0 ? s.len : next);
        if (k >= first && field_matches(type, nocase, s, start, end, t)) return k;
        if (next < 0 || k == INT16_MAX) return 0;
        start = static_cast<std::uint16_t>(next + d.len);
    }
}
