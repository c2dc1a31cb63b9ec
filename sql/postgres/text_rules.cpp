// The string utilities and field positions on text: the library's UTF-8 character forms
// (tallow::utf8) in a UTF-8 database, the byte forms in any other.
#include "sql/postgres/text_rules.h"

#include "sql/postgres/server.h"
#include "tallow11/tallow11.hpp"

namespace tallow::pg::text_rules {

bool characters() noexcept { return GetDatabaseEncoding() == PG_UTF8; }

// Bytes that fail the validity check are counted singly, so there is a length for each input. The
// two bytes C3 A9 count as 1 in a UTF-8 database and as 2 in any other.
long length(std::string_view s) noexcept {
    // text of the database is valid in its encoding, so the character count cannot fail
    return characters() && utf8::is_valid(s) ? static_cast<long>(utf8::length(s)) : static_cast<long>(s.size());
}

// The tallow:: prefix is needed here and below: a plain trim would find this very function and
// recurse.
std::string trim(std::string_view s) { return characters() ? utf8::trim(s) : tallow::trim(s); }
std::string proper(std::string_view s) { return characters() ? utf8::proper(s) : tallow::proper(s); }
std::string reverse(std::string_view s) { return characters() ? utf8::reverse(s) : tallow::reverse(s); }

std::string ljustify(std::string_view s, int width, std::string_view fill) {
    return characters() ? utf8::ljustify(s, width, fill) : tallow::ljustify(s, width, fill);
}
std::string rjustify(std::string_view s, int width, std::string_view fill) {
    return characters() ? utf8::rjustify(s, width, fill) : tallow::rjustify(s, width, fill);
}
std::string cjustify(std::string_view s, int width, std::string_view fill) {
    return characters() ? utf8::cjustify(s, width, fill) : tallow::cjustify(s, width, fill);
}
std::string strip_out(std::string_view s, std::string_view set) {
    return characters() ? utf8::strip_out(s, set) : tallow::strip_out(s, set);
}
std::string leave_only(std::string_view s, std::string_view set) {
    return characters() ? utf8::leave_only(s, set) : tallow::leave_only(s, set);
}
// The sets pair up by position, in characters or bytes, so us_translate compares length() of both
// before it calls this.
std::string translate(std::string_view s, std::string_view from_set, std::string_view to_set) {
    return characters() ? utf8::translate(s, from_set, to_set) : tallow::translate(s, from_set, to_set);
}

// The position is in the branch's own units: for the bytes C3 A9 2C and the delimiter 2C,
// occurrence 1 is at 2 in a UTF-8 database and at 3 elsewhere.
long find_delimiter(std::string_view source, std::string_view delimiter, int occurrence_no) {
    if (characters()) return utf8::find_delimiter(source, delimiter, occurrence_no);
    return tallow::find_delimiter(source, delimiter, occurrence_no);
}

// Takes `position` in the units find_delimiter returns, so a result of that function can be passed
// straight in.
int tell_field(std::string_view source, std::string_view delimiter, long position) {
    if (characters()) return utf8::tell_field(source, delimiter, position);
    return tallow::tell_field(source, delimiter, position);
}

}  // namespace tallow::pg::text_rules
