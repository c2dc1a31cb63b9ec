/// @file tallow11.hpp
/// @brief The C++ interface of the TALLOW11 string library.
///
/// The same algorithms as the C exports of tallow11.h, on byte strings of the program's
/// own (std::string_view in, std::string or a view out) instead of host strings: no
/// string store, no handles, nothing to free. Each function gives exactly what its export
/// gives, with these differences:
///   - an export's null result is the empty string here;
///   - where an export's 16-bit count or number wraps (32768 and more), the function
///     gives the true value, and numbers passed in are taken at their full width;
///   - a record function's result code other than 0 is thrown as tallow::RecordError;
///   - an input or a result longer than 65535 bytes (the limit of every host string)
///     throws std::length_error.
///
/// Threads: every function may be called from several threads at once; it works on the
/// caller's own strings and shares nothing. CharFilter, Translation and Template are
/// read-only once built and may be shared between threads. tallow::String owns a host
/// string, and the thread rules of tallow11.h apply to it: a string read by one thread
/// while another assigns or ends it is undefined behaviour.
#ifndef TALLOW11_TALLOW11_HPP
#define TALLOW11_TALLOW11_HPP

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "tallow11/tallow11.h"

namespace tallow {

// ---- Delimited fields (DS_) ----------------------------------------------------------

/// Field `field_no` (from 1) of `source` split by `delimiter`, as a view into `source`;
/// empty when the field is empty or absent, or either string is empty (DS_GETFIELD).
TALLOW_API std::string_view field(std::string_view source, std::string_view delimiter, int field_no);
/// The number of fields: occurrences + 1; 1 when either string is empty (DS_COUNTFIELDS).
TALLOW_API int count_fields(std::string_view source, std::string_view delimiter);
/// The occurrences of `delimiter`, leftmost and non-overlapping (DS_COUNTDLMS).
TALLOW_API int count_delimiters(std::string_view source, std::string_view delimiter);
/// The position (from 1) of occurrence `occurrence_no`; 0 when there is none (DS_FINDDLM).
TALLOW_API long find_delimiter(std::string_view source, std::string_view delimiter, int occurrence_no);
/// The field holding the byte at `position` (from 1); minus the field's number when the
/// byte belongs to the delimiter that ends it; 0 outside the string (DS_TELLFIELD).
TALLOW_API int tell_field(std::string_view source, std::string_view delimiter, long position);
/// The first field from `start_field` on that matches `search_text` by `mode` (the
/// export's mode bits: 1 whole, 2 prefix, 3 contains, +4 ignore case); 0 when none does;
/// -1 when the match type (mode & 3) is 0 (DS_FINDFIELD).
TALLOW_API int find_field(std::string_view source, std::string_view delimiter, int start_field,
                          std::string_view search_text, int mode);
/// `source` with field `field_no` replaced by `new_value`, delimiters added to reach a
/// field beyond the last (DS_PUTFIELD).
TALLOW_API std::string put_field(std::string_view source, std::string_view delimiter, int field_no,
                                 std::string_view new_value);
/// `source` with `new_value` inserted as field `field_no`; appended for a number below 1
/// (DS_INSERTFIELD).
TALLOW_API std::string insert_field(std::string_view source, std::string_view delimiter, int field_no,
                                    std::string_view new_value);
/// `source` without field `field_no` and one delimiter (DS_REMOVEFIELD).
TALLOW_API std::string remove_field(std::string_view source, std::string_view delimiter, int field_no);
/// `source` with every occurrence of `old_delimiter` replaced by `new_delimiter`
/// (DS_REPLACEDLMS).
TALLOW_API std::string replace_delimiters(std::string_view source, std::string_view old_delimiter,
                                          std::string_view new_delimiter);

// ---- String utilities (US_) ----------------------------------------------------------

/// Spaces (0x20 only) removed at both ends, inner runs of spaces reduced to one (US_TRIM).
TALLOW_API std::string trim(std::string_view s);
/// The first letter of each word upper case, every other letter lower case (US_PROPER).
TALLOW_API std::string proper(std::string_view s);
/// The bytes in reverse order (US_REVERSE).
TALLOW_API std::string reverse(std::string_view s);
/// `s` set at the left, right or centre of a field of |width| bytes, filled with the first
/// byte of `fill` (a space when `fill` is empty); a longer text is cut to the width
/// (US_LJUSTIFY, US_RJUSTIFY, US_CJUSTIFY).
///@{
TALLOW_API std::string ljustify(std::string_view s, int width, std::string_view fill = " ");
TALLOW_API std::string rjustify(std::string_view s, int width, std::string_view fill = " ");
TALLOW_API std::string cjustify(std::string_view s, int width, std::string_view fill = " ");
///@}
/// The bytes of `s` that are not in `set` / that are in `set` (US_STRIPOUT, US_LEAVEONLY).
///@{
TALLOW_API std::string strip_out(std::string_view s, std::string_view set);
TALLOW_API std::string leave_only(std::string_view s, std::string_view set);
///@}
/// Each byte of `s` found in `from_set` replaced by the byte at the same position of
/// `to_set` (first occurrence wins); empty when the sets differ in length (US_TRANSLATE).
TALLOW_API std::string translate(std::string_view s, std::string_view from_set, std::string_view to_set);

/// strip_out or leave_only with its set prepared once, for applying to many strings (the
/// lines of a stream): the same result as the function, without rebuilding the set's
/// table for every string. Copyable; safe to share between threads once built.
class TALLOW_API CharFilter {
public:
    /// Which bytes the filter keeps.
    enum class Mode {
        StripOut,   ///< the bytes not in the set, as strip_out
        LeaveOnly,  ///< the bytes in the set, as leave_only
    };
    /// std::length_error when `set` is longer than 65535 bytes.
    CharFilter(std::string_view set, Mode mode);

    /// strip_out(s, set) or leave_only(s, set) appended to `out`; `s` must not lie in
    /// `out`, whose bytes may move as it grows.
    void apply(std::string_view s, std::string &out) const;
    /// The same written into `out`, which needs room for s.size() bytes (the bytes after
    /// the result are scratch); returns the result's length. `out` may be s.data() itself,
    /// to filter in place (no byte is written before it has been read); it must not
    /// overlap `s` in any other way.
    std::size_t apply(std::string_view s, char *out) const;
    /// The same as a new string.
    std::string apply(std::string_view s) const;

private:
    unsigned char table_[288];  ///< the prepared set
};

/// translate with its sets prepared once, for applying to many strings. Sets of different
/// lengths make a translation whose every result is empty, as translate gives. Copyable;
/// safe to share between threads once built.
class TALLOW_API Translation {
public:
    /// std::length_error when a set is longer than 65535 bytes.
    Translation(std::string_view from_set, std::string_view to_set);

    /// translate(s, from_set, to_set) appended to `out`; `s` must not lie in `out`, whose
    /// bytes may move as it grows.
    void apply(std::string_view s, std::string &out) const;
    /// The same written into `out`, which needs room for s.size() bytes; returns the
    /// result's length (s.size(), or 0 for sets of different lengths). `out` may be
    /// s.data() itself, to translate in place (each byte is looked up before its place is
    /// written); it must not overlap `s` in any other way.
    std::size_t apply(std::string_view s, char *out) const;
    /// The same as a new string.
    std::string apply(std::string_view s) const;

    /// False when the sets differ in length (every result is then empty).
    bool valid() const noexcept { return valid_; }

private:
    unsigned char map_[320];  ///< the prepared pair of sets
    bool valid_;
};

// ---- UTF-8 characters ----------------------------------------------------------------

/// The string utilities on UTF-8 characters (code points) instead of bytes: the same
/// functions under the same names, for text whose characters are Unicode's.
///
/// Every string argument must be valid UTF-8 (no overlong form, no surrogate, nothing above
/// U+10FFFF, no sequence cut short), else the function throws InvalidUtf8, a
/// std::invalid_argument naming the argument and the byte offset of the first invalid
/// sequence; every result is valid UTF-8. Widths, positions and sets count characters.
/// Text of ASCII characters alone gives exactly what the byte function in namespace tallow
/// gives. The length rules of the byte functions hold for bytes: an argument or a result
/// longer than 65535 bytes throws std::length_error.
///
/// Upper and lower case follow Unicode's simple case mappings (one character to one
/// character), letters and separators Unicode's general categories, through utf8proc.
///
/// Reading and editing fields needs no second version: field, count_fields,
/// count_delimiters, find_field, put_field, insert_field, remove_field and
/// replace_delimiters give the right fields of UTF-8 text as they are, because a valid
/// UTF-8 delimiter never matches inside a character. Only the functions that take or give
/// a position, find_delimiter and tell_field, have a character version here.
namespace utf8 {

/// A string argument that is not valid UTF-8.
class TALLOW_API InvalidUtf8 : public std::invalid_argument {
public:
    /// The error for `argument` of `function`, whose first invalid sequence begins at byte
    /// `offset` (from 0); what() names all three.
    InvalidUtf8(const char *function, const char *argument, std::size_t offset);
    /// The byte offset (from 0) of the first byte of the first invalid sequence.
    std::size_t offset() const noexcept { return offset_; }
    /// The name of the argument, as the function's declaration here spells it ("s", "set").
    const char *argument() const noexcept { return argument_; }

private:
    std::size_t offset_;
    const char *argument_;
};

/// The byte offset (from 0) of the first byte of the first sequence in `s` that is not
/// valid UTF-8; std::string_view::npos when all of `s` is valid.
TALLOW_API std::size_t find_invalid(std::string_view s) noexcept;
/// True when all of `s` is valid UTF-8.
inline bool is_valid(std::string_view s) noexcept { return find_invalid(s) == std::string_view::npos; }
/// The number of characters (code points) in `s`; InvalidUtf8 when `s` is not valid.
TALLOW_API std::size_t length(std::string_view s);

/// Spaces (U+0020 only, as the byte rule) removed at both ends, inner runs reduced to one.
TALLOW_API std::string trim(std::string_view s);
/// The first letter of each word in title case (upper case but for a few digraphs such
/// as U+01C6, which becomes U+01C5), every other letter in lower case. Letters are the
/// characters of categories L*; words are separated by the eight ASCII separators of the
/// byte rule (space . , ; / tab LF CR) and by the characters of categories Zs, Zl and Zp
/// (U+00A0, U+3000, ...). Digits, marks, punctuation and symbols leave the word as it
/// is: a combining accent stays with its letter.
TALLOW_API std::string proper(std::string_view s);
/// The characters in reverse order, each keeping its bytes.
TALLOW_API std::string reverse(std::string_view s);
/// `s` set at the left, right or centre of a field of |width| characters, filled with the
/// first character of `fill` (a space when `fill` is empty); a longer text is cut to
/// |width| characters (its end, or its start with rjustify). Centring gives the left side
/// the smaller half of the spare room.
///@{
TALLOW_API std::string ljustify(std::string_view s, int width, std::string_view fill = " ");
TALLOW_API std::string rjustify(std::string_view s, int width, std::string_view fill = " ");
TALLOW_API std::string cjustify(std::string_view s, int width, std::string_view fill = " ");
///@}
/// The characters of `s` that are not in `set` / that are in `set`, `set` read as a set
/// of characters.
///@{
TALLOW_API std::string strip_out(std::string_view s, std::string_view set);
TALLOW_API std::string leave_only(std::string_view s, std::string_view set);
///@}
/// Each character of `s` found in `from_set` replaced by the character at the same
/// position of `to_set` (first occurrence wins; a replaced character is not looked up
/// again). std::invalid_argument when the sets differ in length in characters.
TALLOW_API std::string translate(std::string_view s, std::string_view from_set, std::string_view to_set);
/// The position, in characters from 1, of the first character of occurrence
/// `occurrence_no` of `delimiter`; 0 when there is none (as tallow::find_delimiter).
TALLOW_API long find_delimiter(std::string_view source, std::string_view delimiter, int occurrence_no);
/// The field holding the character at `position` (in characters from 1); minus the
/// field's number when the character belongs to the delimiter that ends it; 0 outside the
/// string (as tallow::tell_field).
TALLOW_API int tell_field(std::string_view source, std::string_view delimiter, long position);

}  // namespace utf8

// ---- Record strings (SS_) ------------------------------------------------------------

/// A record function's result code other than 0 (TALLOW_BAD_TEMPLATE, ...); what() is the
/// code's meaning, as tallow_result_text gives it.
class TALLOW_API RecordError : public std::runtime_error {
public:
    /// The error for result code `code`, with its meaning as what().
    explicit RecordError(int code);
    /// The error for result code `code` met by the record at byte `offset` of a stream of
    /// records; what() is "record at offset N: " and the code's meaning.
    RecordError(int code, std::size_t offset);
    /// The error for result code `code` with what() the code's meaning, ": " and `reason`,
    /// which says what caused it (a limit that was passed, where a template stopped).
    RecordError(int code, const std::string &reason);
    /// The result code (a ::TallowResult other than ::TALLOW_OK).
    int code() const noexcept { return code_; }
    /// The offset in its stream of the record that failed (of its length word); none for
    /// an error that no record of a stream caused.
    std::optional<std::size_t> offset() const noexcept { return offset_; }

private:
    int code_;
    std::optional<std::size_t> offset_;
};

/// A currency value: a 64-bit count of ten-thousandths (12.3456 is 123456).
struct Currency {
    std::int64_t ten_thousandths = 0;  ///< the value times 10000
    /// Equal when the counts are equal.
    friend bool operator==(const Currency &, const Currency &) = default;
};

/// One item's value: % int16, & int32, ! float, # double, @ Currency, $ and $*n string.
using Value = std::variant<std::int16_t, std::int32_t, float, double, Currency, std::string>;

/// Why a template reader stopped.
enum class TemplateStop {
    End,            ///< every byte was read
    BadCharacter,   ///< a byte outside the grammar (a zero byte among them)
    PendingNumber,  ///< a space or comma after a repeat or array number, before its type code
};

/// One entry of a template (a type code with the prefixes written before it), the items
/// it stands for and the run of fields it takes in a host record.
struct LayoutEntry {
    char type;                 ///< '%', '&', '!', '#', '@' or '$'
    bool fixed;                ///< a "$*n" string
    int width;                 ///< n of "$*n"; 0 otherwise
    int repeat;                ///< R as written, 0 when absent
    int array;                 ///< A as written, 0 when absent
    int first_item;            ///< the number of its first item, from 1
    int items;                 ///< its items as the record functions count them: (R or 1) x (A or 1), modulo 65536
    int first_piece;           ///< the number of its first piece, from 1
    int pieces;                ///< R, or 1 when absent
    std::size_t offset;        ///< of its run in the host record
    std::size_t field_size;    ///< bytes of one field of the run: 2, 4 or 8; n; 4 for a slot
    std::size_t fields;        ///< fields in the run: numbers, fixed strings or string slots
    int per_field;             ///< values behind one field: A (or 1) for a slot, else 1
    std::size_t template_offset;  ///< of the entry's first byte in the template
};

/// One item and the host-record field that holds it.
struct LayoutItem {
    int number;            ///< from 1, in template order
    int piece;             ///< the piece that holds it, from 1
    char type;             ///< '%', '&', '!', '#', '@' or '$'
    bool fixed;            ///< a "$*n" string
    int width;             ///< n of "$*n"; 0 otherwise
    std::size_t offset;    ///< of its field in the host record (a '$' item: of its slot)
    std::size_t size;      ///< bytes of that field: 2, 4 or 8; n; 4 for a slot
    int slot_string;       ///< a '$' item: its string within the slot, from 0; else 0
};

/// What one pass over a template finds: its entries with their host-record runs, the
/// totals, and where and why the reading stopped. Entries read before a fault count. The
/// template is read to its length, as the item functions and the queries read it (a zero
/// byte is a bad character; SS_STOREALL and SS_FETCHALL end the template there instead,
/// with the same entries before it). Nothing is kept per item: item() works an item out
/// from its entry, so a template of 65535 bytes costs one pass and one record per entry.
struct TALLOW_API TemplateLayout {
    std::vector<LayoutEntry> entries;  ///< the entries read, in template order
    int items = 0;                     ///< the items, a true total, not wrapped to 16 bits
    int pieces = 0;                    ///< the pieces, a true total
    std::size_t host_record_size = 0;  ///< bytes of the host record the entries describe
    std::size_t record_size = 0;       ///< bytes of their empty record string (not wrapped)
    TemplateStop stop = TemplateStop::End;  ///< why the reading stopped
    std::size_t stop_offset = 0;       ///< offset of the byte where reading stopped; the length at End

    /// Item `number` (from 1); std::out_of_range when the entries hold no such item.
    LayoutItem item(int number) const;
};

/// A template, read once when constructed (std::length_error over 65535 bytes). Queries
/// answer as the template queries do (SS_ITEMCOUNT, SS_PIECECOUNT, SS_ITEMTYPE,
/// SS_PIECEITEMNO, SS_PIECESIZE), with true counts instead of 16-bit ones: the totals do
/// not wrap (an entry's own count, R x A, still wraps at 65536 as every record function
/// counts it), a negative number is never reached, and a "$*n" type text shows n as
/// written (0 to 65535) where SS_ITEMTYPE shows it read as a signed 16-bit number. An item
/// or piece number of 0 is reached after the template's first character, as for the
/// exports; a piece number below 1 names no piece.
class TALLOW_API Template {
public:
    /// Reads `bytes` as a template; std::length_error over 65535 bytes.
    explicit Template(std::string_view bytes);

    /// The template's bytes, as given.
    std::string_view bytes() const noexcept { return bytes_; }
    /// The number of items it describes (SS_ITEMCOUNT, not wrapped).
    int items() const noexcept;
    /// The number of pieces it describes (SS_PIECECOUNT, not wrapped).
    int pieces() const noexcept;
    /// The item's type text ("%", "$*12", ...); empty when the template has no such item.
    std::string item_type(int item_no) const;
    /// The number of the piece's first item; 0 when the template has no such piece (a
    /// number below 1 included).
    int piece_item_no(int piece_no) const noexcept;
    /// The number of items in the piece; 0 when the template has no such piece (a number
    /// below 1 included).
    int piece_size(int piece_no) const noexcept;
    /// True when the whole template was read: false when reading stopped early at a bad
    /// character or a pending number (layout().stop and stop_offset say where and why).
    /// The queries still answer for the entries before the stop, as the exports do.
    bool valid() const noexcept { return layout_.stop == TemplateStop::End; }
    /// Where and why reading stopped early, for messages: "the template stops at byte 1:
    /// 'Q' is no part of a template" (a byte outside printable ASCII shown as a backslash,
    /// x and two hex digits), or "...: a space or comma after a repeat or array number,
    /// before its type code"; empty for a valid template.
    std::string stop_reason() const;
    /// The layout query: every item, its piece and its host-record field.
    const TemplateLayout &layout() const noexcept { return layout_; }

private:
    friend struct TemplateSteps;
    std::string bytes_;
    TemplateLayout layout_;
    std::vector<std::uint32_t> steps_;  // one per value, when pack and unpack can read them alone
};

/// pack and unpack read the template as SS_STOREALL and SS_FETCHALL do: 1 to 255 bytes,
/// ending at its first zero byte (else RecordError(TALLOW_BAD_TEMPLATE)). Their host record
/// lies in a block of its size plus 2 bytes, or in the largest block of host memory, 65536
/// bytes, when it is larger; its values are one per item in template order (a slot "A3$"
/// holds three strings, one value each).

/// The record string that SS_STOREALL makes from a host record holding `values`; empty for
/// a template with no type code. RecordError(TALLOW_BAD_TEMPLATE) for a fault in the
/// template or a host record larger than 65536 bytes; RecordError(TALLOW_WRONG_TYPE) for a
/// value of the wrong type for its item (a string for a number, a number for a string, an
/// int32_t for a '%' item, ...); std::invalid_argument for a wrong number of values or a
/// fixed string longer than its width; std::length_error for a string or a record string
/// longer than 65535 bytes. Fixed strings are stored, as SS_STOREALL stores the space-padded
/// field, without their trailing spaces.
TALLOW_API std::string pack(const Template &tmpl, const std::vector<Value> &values);
/// The values that SS_FETCHALL delivers from `record` into a fresh, zero-filled host record
/// whose slots are null: fixed strings padded to their width with spaces. Items that the
/// record does not reach (it ends first) keep the fresh record's contents: 0 for a number,
/// n zero bytes for a "$*n" string, the empty string for a '$' string. A result code of
/// SS_FETCHALL is RecordError (TALLOW_WRONG_TYPE for a record that ends inside a number or
/// a fixed string, TALLOW_LENGTH_WORD_MISSING, TALLOW_STRING_PAST_END, TALLOW_BAD_TEMPLATE);
/// template bytes behind the point where the record's bytes run out are not examined.
TALLOW_API std::vector<Value> unpack(const Template &tmpl, std::string_view record);

/// pack into `record`, reusing its storage: for a caller that packs many records. On an
/// exception `record` is left as it was.
TALLOW_API void pack(const Template &tmpl, const std::vector<Value> &values, std::string &record);
/// unpack into `values`, replacing what it held and reusing its storage: for a caller that
/// unpacks many records. On an exception `values` is left empty.
TALLOW_API void unpack(const Template &tmpl, std::string_view record, std::vector<Value> &values);
/// Item `item_no` of `record`, as SS_FETCHITEM fetches it, in the item's own type.
/// std::out_of_range when the walk does not reach the item (a number below 1 or past the
/// items, the record or the template ending first, a bad character in the template);
/// RecordError(TALLOW_RECORD_SHORT) when the record is empty, 32768 bytes or longer (its
/// what() then names the 32767-byte limit of the item functions), or does not hold the
/// items up to the one asked for.
TALLOW_API Value get_item(const Template &tmpl, std::string_view record, int item_no);
/// The items that `record` holds, in order, each as get_item gives it: the list ends
/// where the record ends, at the end of the template or at a fault in it. Unlike get_item
/// it reads a record string of any length (up to 65535 bytes), as a listing of a record's
/// items may. RecordError(TALLOW_RECORD_SHORT) when an item runs past the record's end.
TALLOW_API std::vector<Value> list_items(const Template &tmpl, std::string_view record);
/// Stores `value` as item `item_no` of `record`, as SS_STOREITEM does: an empty record is
/// first made the template's empty record (RecordError(TALLOW_BAD_TEMPLATE) when the
/// template sizes to nothing, RecordError(TALLOW_NO_MEMORY) when that record would be 32768
/// bytes or more), and stays so when the store then fails. A value of another type than
/// the item's (a numeric type, or a string for a '$' item) is RecordError(TALLOW_WRONG_TYPE);
/// a store that would grow the record to 32768 bytes or more is RecordError(TALLOW_NO_MEMORY)
/// with the record unchanged; RecordError(TALLOW_RECORD_SHORT) as for get_item. Where the
/// walk does not reach the item (SS_STOREITEM returns 0 having stored nothing), this is
/// std::out_of_range, as for get_item.
TALLOW_API void set_item(const Template &tmpl, std::string &record, int item_no, const Value &value);

// ---- Streams of records as columns ---------------------------------------------------

/// The values of one item over the records of a stream, as one column. Only the array of
/// the item's type is used: `int16s` for '%', `int32s` for '&', `floats` for '!',
/// `doubles` for '#', `currency` (ten-thousandths, as Currency holds them) for '@'; a
/// string item ('$' or "$*n") has `offsets` (records + 1 of them, from 0, Arrow style:
/// value i is bytes [offsets[i], offsets[i + 1]) of `bytes`) and `bytes`.
struct RecordColumn {
    char type = '%';                    ///< '%', '&', '!', '#', '@' or '$'
    bool fixed = false;                 ///< a "$*n" string
    int width = 0;                      ///< n of "$*n"; 0 otherwise
    std::vector<std::int16_t> int16s;   ///< '%' values, one a record
    std::vector<std::int32_t> int32s;   ///< '&' values
    std::vector<float> floats;          ///< '!' values
    std::vector<double> doubles;        ///< '#' values
    std::vector<std::int64_t> currency; ///< '@' values, in ten-thousandths
    std::vector<std::int32_t> offsets;  ///< strings: where each value starts in `bytes`, and the end
    std::string bytes;                  ///< strings: the values' bytes, back to back
    /// 1 where the record reaches the item, 0 where it ends before it (the value is then
    /// what unpack gives for an item not reached: 0, n zero bytes for "$*n", empty for
    /// '$'). Empty when every record reaches the item.
    std::vector<std::uint8_t> valid;
};

/// A stream of records as columns: the number of records and one column per value that
/// unpack gives for a record, in the same order (one per item; a slot "A3$" gives three).
struct RecordColumns {
    std::size_t records = 0;            ///< records in the stream
    std::vector<RecordColumn> columns;  ///< one per item, in template order
};

/// The records of `stream`, each a 16-bit little-endian length and that many bytes (the
/// files of records that the tool writes), unpacked by `tmpl` as unpack unpacks each one,
/// into columns: column k, record i holds value k of unpack(tmpl, record i). One pass over
/// the stream; no allocation per value. RecordError(TALLOW_BAD_TEMPLATE) without an
/// offset for a template that pack and unpack refuse whatever the record (empty, or over
/// 255 bytes); RecordError with the record's offset for a record that unpack refuses
/// (its code) and for a stream that ends inside a length word or a record
/// (TALLOW_RECORD_SHORT); std::length_error when a string column would hold 2 GiB or
/// more (its offsets are 32-bit). Nothing is kept on an error.
TALLOW_API RecordColumns unpack_columns(const Template &tmpl, std::string_view stream);

/// The stream of records that pack makes of each row of `columns`, each record after its
/// length word: what unpack_columns reads back. A record ends before the first entry
/// (a type code with its prefixes) whose items it does not reach (`valid` 0); the items of
/// one entry are reached together, and an item after one not reached is never reached
/// (std::invalid_argument otherwise). RecordError as pack gives it for the template
/// (TALLOW_BAD_TEMPLATE) and for a column of another type than its item
/// (TALLOW_WRONG_TYPE); std::invalid_argument for a wrong number of columns, arrays of
/// another length than `records`, offsets out of order or past `bytes`, a fixed string
/// longer than its width; std::length_error for a string or a record longer than 65535
/// bytes. Fixed strings are stored, as pack stores them, without trailing spaces.
TALLOW_API std::string pack_columns(const Template &tmpl, const RecordColumns &columns);

// ---- Host strings --------------------------------------------------------------------

/// Owns one HostString of the embedded host (a variable or an export's result) and ends it
/// with tallow_str_free. Move-only.
class String {
public:
    /// Owns nothing: the null handle.
    String() noexcept = default;
    /// Takes ownership of `handle`, such as an export's result.
    explicit String(HostString handle) noexcept : handle_(handle) {}
    /// A new string variable holding `bytes`; std::length_error over 65535 bytes,
    /// std::bad_alloc when the store is out of memory.
    explicit String(std::string_view bytes) : handle_(tallow_str_new(bytes.data(), bytes.size())) {
        if (bytes.size() > 65535) throw std::length_error("tallow::String: more than 65535 bytes");
        if (handle_ == 0) throw std::bad_alloc();
    }
    String(const String &) = delete;             ///< not copyable: one owner per string
    String &operator=(const String &) = delete;  ///< not copyable: one owner per string
    /// Takes over the string of `other`, which is left empty.
    String(String &&other) noexcept : handle_(std::exchange(other.handle_, 0)) {}
    /// Ends the string held so far and takes over that of `other`, which is left empty.
    String &operator=(String &&other) noexcept {
        if (this != &other) {
            tallow_str_free(handle_);
            handle_ = std::exchange(other.handle_, 0);
        }
        return *this;
    }
    /// Ends the string.
    ~String() { tallow_str_free(handle_); }

    /// The handle, to pass to the C functions; the string stays owned here.
    HostString get() const noexcept { return handle_; }
    /// Gives up ownership: the caller ends the string.
    HostString release() noexcept { return std::exchange(handle_, 0); }
    /// The string's bytes, valid until it is next changed or ended.
    std::string_view view() const noexcept {
        const char *data = tallow_str_data(handle_);
        return data == nullptr ? std::string_view{} : std::string_view{data, tallow_str_len(handle_)};
    }

private:
    HostString handle_ = 0;
};

}  // namespace tallow

#endif  // TALLOW11_TALLOW11_HPP
