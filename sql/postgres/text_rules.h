// The rules a text argument is read by. In a database whose encoding is UTF-8 the string
// utilities and the positions of ds_finddlm and ds_tellfield count characters; in any
// other encoding they count bytes, as for bytea. Every text-variant function goes through
// here, so the choice is made in one place.
#pragma once

#include <string>
#include <string_view>

namespace tallow::pg::text_rules {

// True when text is read as UTF-8 characters (the database's encoding is UTF-8).
bool characters() noexcept;

// The length of `s`: characters or bytes, by the rules above.
long length(std::string_view s) noexcept;

// The string utilities on text, by the rules above.
std::string trim(std::string_view s);
std::string proper(std::string_view s);
std::string reverse(std::string_view s);
std::string ljustify(std::string_view s, int width, std::string_view fill);
std::string rjustify(std::string_view s, int width, std::string_view fill);
std::string cjustify(std::string_view s, int width, std::string_view fill);
std::string strip_out(std::string_view s, std::string_view set);
std::string leave_only(std::string_view s, std::string_view set);
std::string translate(std::string_view s, std::string_view from_set, std::string_view to_set);

// The position of occurrence `occurrence_no` of `delimiter`, from 1; 0 when there is none.
long find_delimiter(std::string_view source, std::string_view delimiter, int occurrence_no);
// The field holding position `position` (from 1), negative on a delimiter, 0 outside.
int tell_field(std::string_view source, std::string_view delimiter, long position);

}  // namespace tallow::pg::text_rules
