// The string utilities of the C++ interface: each function is its kernel on the caller's
// bytes, with the interface's rules on top (no string over 65535 bytes in or out; a null
// result of the export is the empty string).
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

#include "strutil/kernels/char_set.h"
#include "strutil/kernels/filter.h"
#include "strutil/kernels/justify.h"
#include "strutil/kernels/limits.h"
#include "strutil/kernels/proper.h"
#include "strutil/kernels/reverse.h"
#include "strutil/kernels/translate.h"
#include "strutil/kernels/trim.h"
#include "tallow11/tallow11.hpp"

namespace tallow {
namespace {

// Throws std::length_error naming `function` when `arg` is longer than any string.
void check_length(std::string_view arg, const char *function) {
    // The message carries the public name with its namespace, such as "tallow::trim: more than
    // 65535 bytes", so each caller passes its own name.
    if (!strutil::fits(arg.size())) throw std::length_error(std::string("tallow::") + function + ": more than 65535 bytes");
}

// A string of `len` bytes filled by `write(char *)`, which returns the length it used.
template <class Write>
std::string made(std::size_t len, Write write) {
    // The buffer gets its full length before `write` runs, since the kernels write through a bare
    // pointer. The second resize drops the unused tail, so `write` must return at most `len`; a
    // larger count would pad the result with zero bytes.
    std::string out(len, '\0');
    out.resize(write(out.data()));
    return out;
}

// Shared by the three justifications. Both strings and the width are checked before the field is
// allocated, so an oversized argument throws with nothing built.
std::string justified(std::string_view s, int width, std::string_view fill, strutil::Placement place,
                      const char *function) {
    check_length(s, function);
    check_length(fill, function);
    // The sign of the width is dropped before the limit is applied: -5 gives a field of 5 bytes,
    // while 70000 and -70000 are both refused.
    std::size_t w = strutil::width_magnitude(width);
    if (!strutil::fits(w)) throw std::length_error(std::string("tallow::") + function + ": width over 65535");
    char f = strutil::fill_byte(fill);
    return made(w, [&](char *out) {
        strutil::justify(s, w, f, place, out);
        return w;
    });
}

// Filtering can only shorten a text, so `s.size()` bytes are enough for the result and for the
// scratch bytes the kernel leaves after it.
std::string filtered(std::string_view s, std::string_view set, bool keep, const char *function) {
    check_length(s, function);
    check_length(set, function);
    return made(s.size(), [&](char *out) { return strutil::filter(s, set, keep, out); });
}

// The prepared forms live in the storage their public classes reserve for them.
static_assert(std::is_trivially_copyable_v<strutil::ByteSet> && std::is_trivially_copyable_v<strutil::ByteMap>);
// Storage declared as unsigned char promises no alignment above 1, so a table type that needed
// more could not be placed there.
static_assert(alignof(strutil::ByteSet) == 1 && alignof(strutil::ByteMap) == 1);

// Valid only once a constructor has placed a table in `storage`. The launder is needed because a
// pointer to the bytes is not by itself a pointer to the object created in them.
const strutil::ByteSet &byte_set(const unsigned char *storage) {
    return *std::launder(reinterpret_cast<const strutil::ByteSet *>(storage));
}
const strutil::ByteMap &byte_map(const unsigned char *storage) {
    return *std::launder(reinterpret_cast<const strutil::ByteMap *>(storage));
}

}  // namespace

std::string trim(std::string_view s) {
    check_length(s, "trim");
    // The ends are cut first, so the buffer is sized for the trimmed text; collapsing the inner
    // spaces may then shorten it further.
    std::string_view text = strutil::trim_ends(s);
    return made(text.size(), [&](char *out) { return strutil::collapse_spaces(text, out); });
}

std::string proper(std::string_view s) {
    check_length(s, "proper");
    return made(s.size(), [&](char *out) {
        strutil::proper_case(s, out);
        return s.size();
    });
}

std::string reverse(std::string_view s) {
    check_length(s, "reverse");
    return made(s.size(), [&](char *out) {
        strutil::reverse_bytes(s, out);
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

std::string strip_out(std::string_view s, std::string_view set) { return filtered(s, set, false, "strip_out"); }
std::string leave_only(std::string_view s, std::string_view set) { return filtered(s, set, true, "leave_only"); }

std::string translate(std::string_view s, std::string_view from_set, std::string_view to_set) {
    check_length(s, "translate");
    check_length(from_set, "translate");
    check_length(to_set, "translate");
    // Sets that do not pair give an empty string, the same result as an empty `s`. The length
    // checks come first, so an oversized set throws instead of ending here.
    if (!strutil::sets_pair(from_set, to_set)) return {};
    return made(s.size(), [&](char *out) {
        strutil::translate(s, from_set, to_set, out);
        return s.size();
    });
}

// ---- Prepared forms ------------------------------------------------------------------

static_assert(sizeof(strutil::ByteSet) <= sizeof(unsigned char[288]));
static_assert(sizeof(strutil::ByteMap) <= sizeof(unsigned char[320]));

// The mode is settled here once: for any mode but LeaveOnly the table is inverted, so the table
// always marks the bytes to keep and `apply` needs no test of the mode.
CharFilter::CharFilter(std::string_view set, Mode mode) : table_{} {
    check_length(set, "CharFilter");
    strutil::ByteSet members = strutil::make_byte_set(set);
    ::new (static_cast<void *>(table_)) strutil::ByteSet(mode == Mode::LeaveOnly ? members : strutil::complement(members));
}

// `out` needs room for `s.size()` bytes even when few are kept, because the bytes after the
// returned count are used as scratch.
std::size_t CharFilter::apply(std::string_view s, char *out) const {
    check_length(s, "CharFilter::apply");
    return strutil::gather_members(s, byte_set(table_), out);
}

// Appends to `out`. `s` must not view the bytes of `out`, since growing the string may move them.
void CharFilter::apply(std::string_view s, std::string &out) const {
    check_length(s, "CharFilter::apply");
    std::size_t at = out.size();
    out.resize(at + s.size());
    // Gives back the room of the dropped bytes: with 2 bytes in `out` and 3 kept of 5, the string
    // grows to 7 and ends at 5.
    out.resize(at + strutil::gather_members(s, byte_set(table_), out.data() + at));
}

std::string CharFilter::apply(std::string_view s) const {
    std::string out;
    apply(s, out);
    return out;
}

Translation::Translation(std::string_view from_set, std::string_view to_set)
    : map_{}, valid_(strutil::sets_pair(from_set, to_set)) {
    // These checks run whether or not the sets pair, so an oversized set throws rather than
    // leaving an object that is merely not valid.
    check_length(from_set, "Translation");
    check_length(to_set, "Translation");
    ::new (static_cast<void *>(map_)) strutil::ByteMap(valid_ ? strutil::make_byte_map(from_set, to_set)
                                                              : strutil::make_byte_map({}, {}));
}

std::size_t Translation::apply(std::string_view s, char *out) const {
    check_length(s, "Translation::apply");
    // Without a valid pair nothing is written to `out`, and the count of 0 tells the caller so.
    if (!valid_) return 0;
    strutil::translate_bytes(s, byte_map(map_), out);
    return s.size();
}

void Translation::apply(std::string_view s, std::string &out) const {
    check_length(s, "Translation::apply");
    // An invalid translation leaves `out` as it was, but an oversized `s` has already thrown.
    if (!valid_) return;
    std::size_t at = out.size();
    // One resize is enough here, unlike in the filter: each byte maps to exactly one byte.
    out.resize(at + s.size());
    strutil::translate_bytes(s, byte_map(map_), out.data() + at);
}

std::string Translation::apply(std::string_view s) const {
    std::string out;
    apply(s, out);
    return out;
}

}  // namespace tallow
