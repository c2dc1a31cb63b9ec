// The string utilities on UTF-8 characters, in the C++ interface (tallow::utf8): each
// function checks its arguments (no more than 65535 bytes, valid UTF-8), gives ASCII text
// to the byte kernel, whose result it is on ASCII, and other text to its character
// kernel.
#include <string>
#include <string_view>

#include "strutil/kernels/filter.h"
#include "strutil/kernels/justify.h"
#include "strutil/kernels/limits.h"
#include "strutil/kernels/proper.h"
#include "strutil/kernels/reverse.h"
#include "strutil/kernels/translate.h"
#include "strutil/kernels/trim.h"
#include "strutil/kernels/utf8_char_set.h"
#include "strutil/kernels/utf8_justify.h"
#include "strutil/kernels/utf8_proper.h"
#include "strutil/kernels/utf8_reverse.h"
#include "strutil/kernels/utf8_text.h"
#include "strutil/kernels/utf8_translate.h"
#include "tallow11/tallow11.hpp"

namespace tallow::utf8 {
namespace {

// For example, `trim` and "more than 65535 bytes" give "tallow::utf8::trim: more than 65535
// bytes".
std::string error_text(const char *function, const char *what) {
    return std::string("tallow::utf8::") + function + ": " + what;
}

// Checks argument `name` of `function`: std::length_error over 65535 bytes, InvalidUtf8
// when it is not valid UTF-8. Returns whether it is all ASCII.
bool checked(std::string_view arg, const char *function, const char *name) {
    // The size is tested first, so an argument over the limit is refused without being scanned.
    if (!strutil::fits(arg.size())) throw std::length_error(error_text(function, "more than 65535 bytes"));
    strutil::Utf8Check check = strutil::check_utf8(arg);
    if (check.invalid != strutil::kValid) throw InvalidUtf8(function, name, check.invalid);
    return check.ascii;
}

// Throws std::length_error when a result of `len` bytes would not fit in a string.
void require_fits(std::size_t len, const char *function) {
    if (!strutil::fits(len)) throw std::length_error(error_text(function, "a result of more than 65535 bytes"));
}

// A string of room `len` filled by `write(char *)`, which returns the length it used;
// std::length_error when that is more than a string holds.
template <class Write>
std::string made(std::size_t len, const char *function, Write write) {
    // `len` is a worst case and may itself exceed 65535; only the length really used is held to
    // the limit. A 60000-byte text in `proper` can get room for 90000 bytes and still succeed.
    std::string out(len, '\0');
    std::size_t used = write(out.data());
    require_fits(used, function);
    out.resize(used);
    return out;
}

// Pads `s` in a field whose width counts characters. The byte kernel serves when characters and
// bytes are the same thing; otherwise the field is planned first, so that its size in bytes is
// known before the string is made.
std::string justified(std::string_view s, int width, std::string_view fill, strutil::Placement place,
                      const char *function) {
    bool ascii = checked(s, function, "s");
    checked(fill, function, "fill");
    std::size_t w = strutil::width_magnitude(width);
    if (!strutil::fits(w)) throw std::length_error(error_text(function, "width over 65535"));
    std::string_view f = strutil::utf8_fill_char(fill);
    // An ASCII `s` is not enough: a fill character of several bytes would make the result longer
    // than `w` bytes.
    if (ascii && f.size() == 1) {
        return made(w, function, [&](char *out) {
            strutil::justify(s, w, f.front(), place, out);
            return w;
        });
    }
    strutil::Utf8Field field = strutil::utf8_plan_field(s, w, place);
    std::size_t bytes = strutil::utf8_field_bytes(field, f.size());
    // A width within the limit can still need too many bytes: 40000 two-byte fill characters take
    // 80000. Testing here refuses that before any allocation.
    require_fits(bytes, function);
    return made(bytes, function, [&](char *out) {
        strutil::utf8_write_field(s, field, f, out);
        return bytes;
    });
}

// The set alone chooses the kernel, so the ASCII result for `s` is not used. Filtering only
// removes characters, which makes `s.size()` enough room.
std::string filtered(std::string_view s, std::string_view set, bool keep, const char *function) {
    checked(s, function, "s");
    bool ascii_set = checked(set, function, "set");
    return made(s.size(), function, [&](char *out) {
        // ASCII members match only ASCII characters of valid text: the byte rule is exact.
        if (ascii_set) return strutil::filter(s, set, keep, out);
        return strutil::utf8_filter(s, strutil::make_utf8_char_set(set), keep, out);
    });
}

}  // namespace

// The offset counts bytes from 0, not characters, and is kept beside the message so that callers
// need not parse it.
InvalidUtf8::InvalidUtf8(const char *function, const char *argument, std::size_t offset)
    : std::invalid_argument(error_text(function, (std::string(argument) + " is not valid UTF-8 at byte offset " +
                                                  std::to_string(offset)).c_str())),
      offset_(offset), argument_(argument) {}

// Gives `kValid`, the largest std::size_t, when the text is valid; no size limit applies.
std::size_t find_invalid(std::string_view s) noexcept { return strutil::check_utf8(s).invalid; }

// Calls check_utf8 directly instead of `checked`, so a text over 65535 bytes is counted rather
// than refused.
std::size_t length(std::string_view s) {
    strutil::Utf8Check check = strutil::check_utf8(s);
    if (check.invalid != strutil::kValid) throw InvalidUtf8("length", "s", check.invalid);
    return check.ascii ? s.size() : strutil::count_chars(s);
}

std::string trim(std::string_view s) {
    checked(s, "trim", "s");
    // The space is one byte that no other character holds: the byte rule is exact.
    std::string_view text = strutil::trim_ends(s);
    // Collapsing never lengthens the text, so the trimmed size is enough room: "a  b" needs four
    // bytes and uses three.
    return made(text.size(), "trim", [&](char *out) { return strutil::collapse_spaces(text, out); });
}

std::string proper(std::string_view s) {
    if (checked(s, "proper", "s")) {
        return made(s.size(), "proper", [&](char *out) {
            strutil::proper_case(s, out);
            return s.size();
        });
    }
    // Unlike the ASCII case, a case mapping may lengthen the text, hence the larger room and the
    // length taken from the kernel.
    return made(strutil::utf8_proper_room(s.size()), "proper",
                [&](char *out) { return strutil::utf8_proper_case(s, out); });
}

std::string reverse(std::string_view s) {
    bool ascii = checked(s, "reverse", "s");
    return made(s.size(), "reverse", [&](char *out) {
        // Reversing bytes would break longer characters: C3 A9 61 must become 61 C3 A9, whereas
        // the byte kernel would give 61 A9 C3, which is not valid UTF-8.
        if (ascii) strutil::reverse_bytes(s, out);
        else strutil::utf8_reverse_chars(s, out);
        return s.size();
    });
}

std::string ljustify(std::string_view s, int width, std::string_view fill) {
    return justified(s, width, fill, strutil::Placement::Left, "ljustify");
}
std::string rjustify(std::string_view s, int width, std::string_view fill) {
    return justified(s, width, fill, strutil::Placement::Right, "rjustify");
}
std::string cjustify(std::string_view s, int width, std::string_view fill) {
    return justified(s, width, fill, strutil::Placement::Centre, "cjustify");
}

// The flag is `keep`: false drops the members of `set`, true drops everything else.
std::string strip_out(std::string_view s, std::string_view set) { return filtered(s, set, false, "strip_out"); }
std::string leave_only(std::string_view s, std::string_view set) { return filtered(s, set, true, "leave_only"); }

std::string translate(std::string_view s, std::string_view from_set, std::string_view to_set) {
    checked(s, "translate", "s");
    bool ascii_from = checked(from_set, "translate", "from_set");
    bool ascii_to = checked(to_set, "translate", "to_set");
    // Lengths are compared in characters because members pair by character. make_utf8_char_map
    // reads `to` without a bounds test and depends on this equality.
    std::size_t from_chars = ascii_from ? from_set.size() : strutil::count_chars(from_set);
    std::size_t to_chars = ascii_to ? to_set.size() : strutil::count_chars(to_set);
    if (from_chars != to_chars) {
        throw std::invalid_argument(error_text("translate", ("from_set and to_set differ in length (" +
                                                             std::to_string(from_chars) + " and " +
                                                             std::to_string(to_chars) + " characters)").c_str()));
    }
    // `s` need not be ASCII here: bytes of longer characters are 0x80 or above and match no ASCII
    // member. Both sets must be, since a longer to-character would change the length of the
    // result.
    if (ascii_from && ascii_to) {
        return made(s.size(), "translate", [&](char *out) {
            strutil::translate(s, from_set, to_set, out);
            return s.size();
        });
    }
    // The map only views both sets, which stay alive through the call that uses it.
    strutil::Utf8CharMap map = strutil::make_utf8_char_map(from_set, to_set);
    return made(strutil::utf8_translate_room(s.size(), map), "translate",
                [&](char *out) { return strutil::utf8_translate(s, map, out); });
}

long find_delimiter(std::string_view source, std::string_view delimiter, int occurrence_no) {
    bool ascii = checked(source, "find_delimiter", "source");
    checked(delimiter, "find_delimiter", "delimiter");
    long at = tallow::find_delimiter(source, delimiter, occurrence_no);
    // Zero and negative results are not positions and pass through unchanged; in ASCII text the
    // byte position already is the character position.
    if (at <= 0 || ascii) return at;
    // Converts a byte position from 1 into a character position from 1 by counting the characters
    // before it. In "é,b" the comma is at byte 3; the two bytes before it hold one character, so
    // the result is 2.
    return static_cast<long>(strutil::count_chars(source.substr(0, static_cast<std::size_t>(at - 1)))) + 1;
}

int tell_field(std::string_view source, std::string_view delimiter, long position) {
    bool ascii = checked(source, "tell_field", "source");
    checked(delimiter, "tell_field", "delimiter");
    if (ascii) return tallow::tell_field(source, delimiter, position);
    // Keeps `position - 1` from being negative when it is cast to an unsigned type below.
    if (position < 1) return 0;
    // The reverse conversion, character position to byte offset: in "é,b" position 3 gives offset
    // 3, passed on as byte position 4.
    std::size_t at = strutil::char_offset(source, static_cast<std::size_t>(position - 1));
    // char_offset gives `source.size()` for a position past the last character, so such a
    // position, or an empty source, yields 0.
    if (at >= source.size()) return 0;
    return tallow::tell_field(source, delimiter, static_cast<long>(at) + 1);
}

}  // namespace tallow::utf8
