// Searching a delimited string for the first field that matches a search text as a
// whole, as a prefix or by containing it, with or without regard to ASCII case.
#pragma once

#include <climits>
#include <string_view>

namespace tallow::fields {

// The bits of a search mode: the match type in bits 0-1, ignoring case in bit 2; the
// higher bits are ignored.
enum MatchType : int { kNoMatchType = 0, kWholeField = 1, kPrefix = 2, kContains = 3 };
inline constexpr int kMatchTypeBits = 3;
inline constexpr int kIgnoreCase = 4;

// The number of the first field, from `start_field` on (1 or less: the first), that
// matches `search_text` by `mode`; 0 when none does up to field `last_field`; -1 when the
// match type is 0.
//   whole field: the field has the text's length and compares equal with it;
//   prefix: the bytes from the field's start to the end of `source` compare equal with
//     the text over the shorter of the two lengths;
//   contains: the text occurs inside the field (an empty text in every non-empty field).
// The whole-field and prefix comparisons end, as equal, at a zero byte that both hold at
// the same place. With an empty delimiter the whole source is field 1.
long find_field(std::string_view source, std::string_view delimiter, long start_field, std::string_view search_text,
                int mode, long last_field = LONG_MAX) noexcept;

}  // namespace tallow::fields
