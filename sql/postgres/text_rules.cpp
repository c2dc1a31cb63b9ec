// The string utilities and field positions on text. Until the library's character
// forms are used here, the UTF-8 rules are the byte rules with positions counted in
// characters; the callers check that a text result is valid in the database's encoding.
#include "sql/postgres/text_rules.h"

#include "sql/postgres/server.h"
#include "tallow11/tallow11.hpp"

namespace tallow::pg::text_rules {
namespace {

bool continuation(char c) noexcept { return (static_cast<unsigned char>(c) & 0xC0u) == 0x80u; }

// The characters of UTF-8 text in its first `bytes` bytes.
long characters_in(std::string_view s, std::size_t bytes) noexcept {
    long count = 0;
    for (std::size_t i = 0; i < bytes && i < s.size(); ++i)
        if (!continuation(s[i])) ++count;
    return count;
}

// The byte position (from 1) of character `position` (from 1) of UTF-8 text; a position
// outside the text stays outside it.
long byte_position(std::string_view s, long position) noexcept {
    if (position < 1) return position;
    long seen = 0;
    for (std::size_t i = 0; i < s.size(); ++i)
        if (!continuation(s[i]) && ++seen == position) return static_cast<long>(i) + 1;
    return static_cast<long>(s.size()) + 1 + (position - seen - 1);
}

}  // namespace

bool characters() noexcept { return GetDatabaseEncoding() == PG_UTF8; }

long length(std::string_view s) noexcept {
    return characters() ? characters_in(s, s.size()) : static_cast<long>(s.size());
}

std::string trim(std::string_view s) { return tallow::trim(s); }
std::string proper(std::string_view s) { return tallow::proper(s); }
std::string reverse(std::string_view s) { return tallow::reverse(s); }
std::string ljustify(std::string_view s, int width, std::string_view fill) { return tallow::ljustify(s, width, fill); }
std::string rjustify(std::string_view s, int width, std::string_view fill) { return tallow::rjustify(s, width, fill); }
std::string cjustify(std::string_view s, int width, std::string_view fill) { return tallow::cjustify(s, width, fill); }
std::string strip_out(std::string_view s, std::string_view set) { return tallow::strip_out(s, set); }
std::string leave_only(std::string_view s, std::string_view set) { return tallow::leave_only(s, set); }
std::string translate(std::string_view s, std::string_view from_set, std::string_view to_set) {
    return tallow::translate(s, from_set, to_set);
}

long find_delimiter(std::string_view source, std::string_view delimiter, int occurrence_no) {
    long at = tallow::find_delimiter(source, delimiter, occurrence_no);
    if (at <= 0 || !characters()) return at;
    return characters_in(source, static_cast<std::size_t>(at - 1)) + 1;
}

int tell_field(std::string_view source, std::string_view delimiter, long position) {
    if (!characters()) return tallow::tell_field(source, delimiter, position);
    return tallow::tell_field(source, delimiter, byte_position(source, position));
}

}  // namespace tallow::pg::text_rules
