/**
 * @file tallow11.h
 * @brief The C interface of the TALLOW11 string library, and its manual.
 *
 * TALLOW11 is a library of string functions in three families:
 *
 * - `SS_` record strings: typed values (16- and 32-bit integers, single and double reals,
 *   currency values, strings) packed into one string by a template of type codes;
 * - `DS_` delimited fields: get, put, insert, remove, count and find the fields of a
 *   string split by a delimiter string;
 * - `US_` string utilities: trim, proper case, reverse, justify, strip or keep a set of
 *   characters, translate characters.
 *
 * The library keeps no state between calls: every function works on its arguments alone.
 * This header compiles as C99 and as C++; link `libtallow11.so`, or `libtallow11.a`
 * together with the C++ runtime and threads (`-lstdc++ -lm -pthread`, which the CMake
 * target `tallow11::tallow11_static` and `pkg-config --static --libs tallow11` bring).
 * C++ programs may prefer tallow11.hpp, the same functions on their own byte strings.
 *
 * @section host_strings Host strings and who owns them
 *
 * The functions take and return *host strings*: strings that live in a string store and
 * are named by a 32-bit handle, a ::HostString. A host string holds 0 to 65535 bytes of
 * any value, zero bytes included; nothing relies on a terminator. The handle 0 is the
 * *null handle*: it reads as the empty string. So does a handle that was freed or never
 * issued: its length is 0 and its data pointer NULL, and assigning to it fails.
 *
 * There are two kinds of host string. A *string variable* is made by the program
 * (tallow_str_new(), tallow_str_run()) and passed to the functions by its handle, like a
 * variable of the host language; SS_STOREITEM() and SS_STOREALL() replace the bytes of
 * their `record` variable, SS_FETCHITEM() those of its string `value`, and SS_FETCHALL()
 * those of the strings in a host record, but no function ends a variable. A *result* is a
 * new string that a function returns (every function declared to return a ::HostString):
 * it belongs to the program from then on, as do the strings that SS_FETCHALL() puts into
 * the null string slots of a host record. The program ends both kinds with
 * tallow_str_free() when it is done with them; tallow_str_count() tells how many are
 * alive, for leak checks. A function that returns the null handle made nothing and there
 * is nothing to free, though freeing the null handle is harmless.
 *
 * The string arguments of the `DS_` and `US_` functions are only read. An argument means
 * what it held when the call began, even when the handle named no string and the store
 * hands its slot to the function's own result during the call.
 *
 * @section embedded_host The embedded host
 *
 * The functions reach host strings only through a small set of host services (length,
 * bytes, assign, create, create a temporary, release). This library brings its own host,
 * the *embedded host*: the string store behind the `tallow_str_*` functions, and blocks
 * of host memory (tallow_block_new()) to hold host records. A handle's high half names a
 * page of the store and its low half an even offset in that page; no handle value, however
 * made up, makes the library touch memory outside the store.
 *
 * @section record_strings Record strings and templates
 *
 * A *record string* is a host string that holds a sequence of typed values, the *items*,
 * back to back: no header, no gaps, no alignment, every number little-endian. It carries
 * no description of itself: every call also passes its *template*, a string of type codes
 * that says which items the record holds and in which order. Keep a record string with its
 * template; read it again with the same one, or with one that describes the same items
 * first.
 *
 * | Type code | Item | Bytes in the record string | `value` of SS_STOREITEM() / SS_FETCHITEM() |
 * |---|---|---|---|
 * | `%` | 16-bit integer | 2 | `(HostValue)&v`, `int16_t v` |
 * | `&` | 32-bit integer | 4 | `(HostValue)&v`, `int32_t v` |
 * | `!` | single real | 4 | `(HostValue)&v`, `float v` |
 * | `#` | double real | 8 | `(HostValue)&v`, `double v` |
 * | `@` | currency | 8 | `(HostValue)&v`, `int64_t v`: a count of ten-thousandths (12.3456 is 123456) |
 * | `$` | string | 2 + L: the length L as a 16-bit word, then the L bytes | `(HostValue)h`, `HostString h` |
 * | `$*`n | fixed-length string | as `$`; n matters only in a host record | as `$` |
 *
 * Numbers are copied as raw bytes and never interpreted. A template is read from left to
 * right by this grammar:
 *
 * @verbatim
   template  = { separator | entry } { prefix }       (prefixes after the last type code are ignored)
   entry     = { prefix } type
   prefix    = ("R" | "r") digits                      repeat: the entry stands for n pieces
             | ("A" | "a") digits                      array: each piece holds n items
             | ("X" | "x") digits                      ignored, with its digits
   type      = "%" | "&" | "!" | "#" | "@" | "$" | "$*" digits
   digits    = { "0" ... "9" }                         may be empty (0); read modulo 65536
   separator = " " | ","                               only while no R or A number is pending
   @endverbatim
 *
 * Any other byte is a *bad character*: another letter, a digit that follows no prefix and
 * no `$*`, a tab, a zero byte, a byte of 128 or above, a `*` that does not follow `$`. A
 * later prefix of the same letter replaces an earlier one. An entry with repeat number R
 * and array number A (0 when absent) stands for (R or 1) *pieces* of (A or 1) items each:
 * (R or 1) x (A or 1) items, modulo 65536. Items and pieces are numbered from 1 in template
 * order. For example `R3A2%&` describes 7 items in 4 pieces: pieces 1 to 3 hold two 16-bit
 * integers each (items 1 to 6), piece 4 the 32-bit integer (item 7). With the template
 * `%$`, the integer 7 and the string "AB" make the 6-byte record string 07 00 02 00 41 42.
 *
 * The *empty record* of a template is its record string with every number 0 and every
 * string empty: all bytes 0, 2 bytes for each string. SS_STOREITEM() makes an empty record
 * string the template's empty record before it stores, so a program can start from an
 * empty variable.
 *
 * The functions read templates by the same grammar but end and fail differently:
 *
 * | Functions | The template ends | A bad character, or a separator while a number is pending |
 * |---|---|---|
 * | SS_STOREITEM(), SS_FETCHITEM() | after its last byte | ends the walk: the call returns 0 and does nothing |
 * | SS_STOREALL(), SS_FETCHALL() | at its first zero byte; 1 to 255 bytes long | result -1 (SS_FETCHALL() only meets the characters before the record string's bytes run out) |
 * | SS_ITEMCOUNT(), SS_PIECECOUNT(), SS_ITEMTYPE(), SS_PIECEITEMNO(), SS_PIECESIZE() | after its last byte | ends the walk: the answer is the one from what was read before |
 *
 * @section host_records Host records and string slots
 *
 * A *host record* is an area of the program's memory that holds one field per item, one
 * after the other exactly as the template describes them, with no padding (so lay it out
 * with offsets and memcpy, not with a C struct): a number as its 2, 4 or 8 bytes; a `$*`n
 * string as n bytes padded on the right with spaces; a `$` entry as one 4-byte *string
 * slot* per piece, holding a ::HostString (low half first). With an array prefix (`A3$`)
 * one slot stands for 3 strings: the slot holds the first handle and the others follow 2
 * apart in their low half, as tallow_str_run() makes them. A null slot stands for empty
 * strings. A host record must lie in a block from tallow_block_new(); the functions never
 * read or write outside that block, whatever the template says. SS_STOREALL() packs a host
 * record into a record string, SS_FETCHALL() unpacks one into it.
 *
 * @section limits Limits
 *
 * - A host string holds at most 65535 bytes. A `DS_` or `US_` result that would be longer
 *   is not made: the function returns the null handle.
 * - SS_STOREITEM() and SS_FETCHITEM() work on record strings of at most 32767 bytes (a
 *   longer one gives 502; a store that would grow the record to 32768 bytes gives -3).
 *   SS_STOREALL() makes record strings of at most 65535 bytes (-3 beyond).
 * - SS_STOREALL() and SS_FETCHALL() take templates of 1 to 255 bytes; the other functions
 *   take templates of any length.
 * - Counts and numbers are 16-bit: counts of 32768 and more read as negative, and item and
 *   piece counts wrap at 65536 (a template of 40000 items gives -25536 from
 *   SS_ITEMCOUNT()). A host memory block holds at most 65536 bytes.
 *
 * Numbers that select or size something (item, piece, field and occurrence numbers,
 * widths, modes, positions) are passed by reference, as a host language passes its
 * variables: a pointer to the program's variable, which is only read, never written.
 *
 * @section threads Threads
 *
 * Several threads may call the library at once, each on its own strings, variables, host
 * records and blocks: the store is shared, each thread makes its strings without taking a
 * lock, a string may be ended by another thread than the one that made it, and a string's
 * bytes belong to whoever holds its handle. A string that one thread reads (passes to a
 * function, or reads through tallow_str_data()) while another thread assigns it, passes
 * it to a function that replaces it, or frees it, is undefined behaviour: the reader may
 * see freed memory. Hand a string to one thread at a time, or guard it with a lock of the
 * program's own. Failure arrangements (testing.h) belong to the thread that made them.
 *
 * @section errors How errors are reported
 *
 * Nothing is printed, logged or thrown, and errno is not set.
 * - The record functions SS_STOREALL(), SS_FETCHALL(), SS_STOREITEM() and SS_FETCHITEM()
 *   return a result code: 0 (::TALLOW_OK) for success, otherwise one of ::TallowResult;
 *   tallow_result_text() gives its meaning. Each function below lists its codes.
 * - The template queries answer with counts, numbers or a type text; a fault in the
 *   template is no error (see the table above).
 * - The `DS_` and `US_` functions have no error codes: arguments that name nothing give
 *   fixed results (0, 1 or -1 where a function says so) or the null handle, which reads as
 *   the empty string. A result that the store cannot make (out of memory) is the null
 *   handle too.
 */
#ifndef TALLOW11_TALLOW11_H
#define TALLOW11_TALLOW11_H

#include <stddef.h>
#include <stdint.h>

/** Marks a function that the shared library exports. */
#if defined(__GNUC__) || defined(__clang__)
#define TALLOW_API __attribute__((visibility("default")))
#else
#define TALLOW_API
#endif

/** @name The library's version
 *  The version of the headers; tallow_version() gives that of the library that is linked.
 *  @{ */
#define TALLOW11_VERSION_MAJOR 1        /**< Changes when programs must be changed or rebuilt. */
#define TALLOW11_VERSION_MINOR 0        /**< Changes when functions are added. */
#define TALLOW11_VERSION_PATCH 0        /**< Changes with fixes alone. */
#define TALLOW11_VERSION_STRING "1.0.0" /**< "MAJOR.MINOR.PATCH". */
/** @} */

#ifdef __cplusplus
extern "C" {
#endif

/** The result codes of the record functions (`SS_`). Each function lists the codes it
 *  returns and when. */
enum TallowResult {
    TALLOW_OK                  = 0,    /**< success */
    TALLOW_BAD_TEMPLATE        = -1,   /**< unusable template or host record */
    TALLOW_WRONG_TYPE          = -2,   /**< wrong type, or record string too short */
    TALLOW_NO_MEMORY           = -3,   /**< out of memory, or a host string service failed */
    TALLOW_BAD_HOST_RECORD     = 456,  /**< the host record lies in no block of host memory */
    TALLOW_RECORD_SHORT        = 502,  /**< record string too short or damaged */
    TALLOW_LENGTH_WORD_MISSING = 503,  /**< a string's length word is missing */
    TALLOW_STRING_PAST_END     = 504,  /**< a string runs past the end of the record */
    TALLOW_NO_RECORD_STRING    = 3034  /**< nowhere to put the record string */
};

/** The handle of a host string; 0 is the null handle, which reads as the empty string. */
typedef uint32_t HostString;
/** The `value` of SS_STOREITEM() and SS_FETCHITEM(): `(HostValue)&variable` for a numeric
 *  item, `(HostValue)handle` for a string item. */
typedef uintptr_t HostValue;

/** @name Module frame
 *  @{ */

/** The module's unload routine, kept for programs that call it.
 *  @param exit_code ignored.
 *  @return 1. */
TALLOW_API int16_t WEP(int16_t exit_code);
/** The module's stub export, kept for programs that call it.
 *  @return 0. */
TALLOW_API int16_t ___EXPORTEDSTUB(void);
/** @} */

/** @name Record strings: a whole host record
 *  @{ */

/** Packs a host record into a record string: every field of `host_record`, laid out as
 *  `tmpl` describes (see @ref host_records), becomes an item of the new record string, and
 *  the string of the variable `record` is replaced with it. A `$*`n field is stored
 *  without its trailing spaces; a `$` slot's strings are stored as they are (a null slot as
 *  empty strings).
 *  @param host_record an address inside a live block of tallow_block_new(); only read.
 *  @param tmpl the template, 1 to 255 bytes; read up to its first zero byte.
 *  @param record the string variable that receives the record string.
 *  @return 0 (::TALLOW_OK) when packed; also 0, with `record` untouched even when it is
 *  the null handle, for a template with no type code. Otherwise, with nothing changed:
 *  @retval -1 ::TALLOW_BAD_TEMPLATE the template is empty, longer than 255 bytes, holds a
 *  bad character or a separator while a number is pending; a field lies past the end of the
 *  host record's block; a string slot holds a handle whose page does not exist.
 *  @retval -3 ::TALLOW_NO_MEMORY out of memory; the record string would pass 65535 bytes;
 *  the store refused the new string.
 *  @retval 456 ::TALLOW_BAD_HOST_RECORD `host_record` lies in no live block.
 *  @retval 3034 ::TALLOW_NO_RECORD_STRING `record` is the null handle. */
TALLOW_API int16_t    SS_STOREALL(void *host_record, HostString tmpl, HostString record);
/** Unpacks a record string into a host record: each item of `record` is written into its
 *  field of `host_record`, in template order, until the template or the record string's
 *  bytes are used up (bytes left over are ignored). A `$*`n field is filled with spaces and
 *  then receives the stored text. For a `$` slot, a stored string replaces the slot's
 *  string, or goes into a new string whose handle is put into a null slot (the program
 *  frees it); an empty stored string frees the slot's string and sets the slot to the null
 *  handle.
 *  @param record the record string; only read (an empty one changes nothing).
 *  @param tmpl the template, 1 to 255 bytes; read up to its first zero byte.
 *  @param host_record an address inside a live block of tallow_block_new().
 *  @return 0 (::TALLOW_OK) when done. Otherwise the fields of the entries before the
 *  failing one are filled and those after it untouched, except that nothing has changed
 *  for 456, for -3 before the walk and for a template of the wrong length:
 *  @retval -1 ::TALLOW_BAD_TEMPLATE the template is empty, longer than 255 bytes, or holds
 *  a bad character or a pending separator before the record's bytes run out; a field lies
 *  past the end of the host record's block; a slot holds a handle whose page does not exist.
 *  @retval -2 ::TALLOW_WRONG_TYPE the record string ends inside a number or a `$*`n string,
 *  or a `$*`n string is stored longer than n.
 *  @retval -3 ::TALLOW_NO_MEMORY out of memory, or the store refused a string.
 *  @retval 456 ::TALLOW_BAD_HOST_RECORD `host_record` lies in no live block.
 *  @retval 503 ::TALLOW_LENGTH_WORD_MISSING fewer than 2 bytes are left for a `$` string's
 *  length word.
 *  @retval 504 ::TALLOW_STRING_PAST_END a `$` string's stored length passes the end of the
 *  record string. */
TALLOW_API int16_t    SS_FETCHALL(HostString record, HostString tmpl, void *host_record);
/** @} */

/** @name Record strings: one item
 *  @{ */

/** Stores one value as item `*item_no` of a record string. An empty `record` is first made
 *  the template's empty record. A number overwrites the item's bytes in place; a string
 *  replaces the item with its length word and bytes, and the rest of the record moves when
 *  the length changes. The walk from the record's first byte to the item ends quietly, with
 *  0 and nothing stored, when the item number is below 1 or beyond the record's last item,
 *  or at a bad character in the template.
 *  @param record the string variable that holds the record string; replaced when it was
 *  empty or the record's length changes.
 *  @param tmpl the template (any length).
 *  @param item_no the item's number, from 1; only read.
 *  @param type_code for a numeric item, its first byte names the type of the variable that
 *  `value` points to (`%`, `&`, `!`, `#` or `@`) and must be the item's type code; not
 *  looked at for a string item.
 *  @param value a numeric item: `(HostValue)&variable`, whose 2, 4 or 8 bytes are read; a
 *  string item: `(HostValue)handle` of the string to store (the null handle stores an
 *  empty string).
 *  @retval 0 ::TALLOW_OK stored, or the walk ended before the item.
 *  @retval -1 ::TALLOW_BAD_TEMPLATE `record` was empty and the template describes no
 *  bytes or holds a bad character; `record` stays empty.
 *  @retval -2 ::TALLOW_WRONG_TYPE a numeric item and `type_code` does not name its type (an
 *  empty `type_code` names none); nothing is stored.
 *  @retval -3 ::TALLOW_NO_MEMORY out of memory; the record would reach 32768 bytes; the
 *  store refused the new string (it always does for a `record` that is the null handle);
 *  `value` is 0 for a numeric item. The record is unchanged, except after a failed cut of
 *  a shrunk string: then it keeps its length, holds the new value and ends in stale bytes.
 *  @retval 502 ::TALLOW_RECORD_SHORT the record string does not hold the items up to the
 *  requested one, a stored length passes its end, or it is 32768 bytes or longer. */
TALLOW_API int16_t    SS_STOREITEM(HostString record, HostString tmpl, const int16_t *item_no,
                                   HostString type_code, HostValue value);
/** Fetches item `*item_no` of a record string into the program's variable: a number into
 *  the variable that `value` points to, a string into the string variable `value` (an
 *  empty stored string releases its bytes, leaving the variable empty). The record is
 *  only read. The walk ends quietly, with 0 and nothing fetched, as for SS_STOREITEM().
 *  @param record the record string; only read.
 *  @param tmpl the template (any length).
 *  @param item_no the item's number, from 1; only read.
 *  @param type_code as for SS_STOREITEM().
 *  @param value a numeric item: `(HostValue)&variable`, which receives 2, 4 or 8 bytes; a
 *  string item: `(HostValue)handle` of a string variable, which receives the string.
 *  @retval 0 ::TALLOW_OK fetched, or the walk ended before the item.
 *  @retval -2 ::TALLOW_WRONG_TYPE a numeric item and `type_code` does not name its type.
 *  @retval -3 ::TALLOW_NO_MEMORY the store refused the string (always, for a `value` that
 *  is the null handle), or `value` is 0 for a numeric item; the variable keeps its old
 *  value.
 *  @retval 502 ::TALLOW_RECORD_SHORT as for SS_STOREITEM(); also when `record` is empty
 *  or names no string. */
TALLOW_API int16_t    SS_FETCHITEM(HostString record, HostString tmpl, const int16_t *item_no,
                                   HostString type_code, HostValue value);
/** @} */

/** @name Record strings: template queries
 *  Questions about a template, answered without a record string. Counts are 16-bit and
 *  wrap; item and piece numbers are compared as unsigned, so a negative number is never
 *  reached. A fault in the template ends the walk and the answer is the one from what was
 *  read before it.
 *  @{ */

/** The number of pieces that a template describes.
 *  @param tmpl the template.
 *  @return the piece count modulo 65536, as a signed number; 0 for an empty template. */
TALLOW_API int16_t    SS_PIECECOUNT(HostString tmpl);
/** The number of the first item of a piece.
 *  @param tmpl the template.
 *  @param piece_no the piece's number, from 1; only read.
 *  @return the item number; 0 when the template has no such piece. */
TALLOW_API int16_t    SS_PIECEITEMNO(HostString tmpl, const int16_t *piece_no);
/** The number of items in a piece: the array number of its entry, or 1.
 *  @param tmpl the template.
 *  @param piece_no the piece's number, from 1; only read.
 *  @return the item count; 0 when the template has no such piece. */
TALLOW_API int16_t    SS_PIECESIZE(HostString tmpl, const int16_t *piece_no);
/** The number of items that a template describes (`X9%` has 1, `R3A2%&` has 7).
 *  @param tmpl the template.
 *  @return the item count modulo 65536, as a signed number; 0 for an empty template. */
TALLOW_API int16_t    SS_ITEMCOUNT(HostString tmpl);
/** The type text of an item: `%`, `&`, `!`, `#`, `@`, `$`, or `$*` and the width in
 *  decimal (`$*12`; `$*` alone gives `$*0`). An item number of 0 is reached after the
 *  template's first character.
 *  @param tmpl the template.
 *  @param item_no the item's number, from 1; only read.
 *  @return a new string that the program frees with tallow_str_free(); `-3` when the
 *  function's own work buffer cannot be had; the null handle when the template has no such
 *  item or the store cannot make the string. */
TALLOW_API HostString SS_ITEMTYPE(HostString tmpl, const int16_t *item_no);
/** @} */

/** @name Delimited fields
 *  A *delimited string* is read as fields separated by a *delimiter*, a string of any
 *  length matched byte for byte as a whole (`;;` splits `a;;b` into `a` and `b`). Its
 *  *occurrences* are found from the left and never overlap (`a;;;b` holds one `;;`, and the
 *  fields `a` and `;b`). A string with c occurrences has c + 1 fields, numbered from 1; the
 *  empty string has one empty field; a delimiter at either end makes an empty first or last
 *  field. Byte positions count from 1. The arguments are only read, and every result is a
 *  new string that the program frees.
 *  @{ */

/** The text of one field.
 *  @param source the delimited string.
 *  @param delimiter the delimiter.
 *  @param field_no the field's number, from 1; only read.
 *  @return a new string holding the field; the null handle when the field is empty or
 *  absent, the number is below 1, either string is empty, or the store fails. */
TALLOW_API HostString DS_GETFIELD(HostString source, HostString delimiter, const int16_t *field_no);
/** A copy of `source` with one field replaced by `new_value`. A field beyond the last is
 *  reached by adding empty fields (`a,b,c`, field 6, X gives `a,b,c,,,X`). A delimiter
 *  joins the text on either side only when that side holds bytes, so an empty first or
 *  last field next to the replaced one goes with its delimiter (`,b,c`, field 2, X gives
 *  `X,c`). `new_value` is copied as it is: a delimiter inside it becomes one.
 *  @param source the delimited string.
 *  @param delimiter the delimiter.
 *  @param field_no the field's number, from 1; only read.
 *  @param new_value the field's new text.
 *  @return a new string; `new_value` alone when `delimiter` is empty or the number is
 *  below 1; the null handle when the result is empty, would pass 65535 bytes, or the store
 *  fails. */
TALLOW_API HostString DS_PUTFIELD(HostString source, HostString delimiter, const int16_t *field_no,
                                  HostString new_value);
/** A copy of `source` with `new_value` inserted as field `*field_no`, before the field of
 *  that number (`a,b,c`, field 2, X gives `a,X,b,c`); beyond the last field by adding
 *  empty fields, as DS_PUTFIELD() does.
 *  @param source the delimited string.
 *  @param delimiter the delimiter.
 *  @param field_no the new field's number, from 1; below 1 appends it as the last field;
 *  only read.
 *  @param new_value the new field's text.
 *  @return a new string; `new_value` alone when `delimiter` is empty; the null handle when
 *  the result is empty, would pass 65535 bytes, or the store fails. */
TALLOW_API HostString DS_INSERTFIELD(HostString source, HostString delimiter, const int16_t *field_no,
                                     HostString new_value);
/** A copy of `source` without one field and one delimiter next to it (`a,b,c`, field 2,
 *  gives `a,c`). As in DS_PUTFIELD(), an empty first or last field next to the removed one
 *  goes too (`,b,c`, field 2, gives `c`).
 *  @param source the delimited string.
 *  @param delimiter the delimiter.
 *  @param field_no the field's number, from 1; only read.
 *  @return a new string; the null handle when the result is empty, either string is empty,
 *  the field does not exist or its number is below 1, or the store fails. */
TALLOW_API HostString DS_REMOVEFIELD(HostString source, HostString delimiter, const int16_t *field_no);
/** The number of fields: the occurrences of `delimiter` plus 1.
 *  @param source the delimited string.
 *  @param delimiter the delimiter.
 *  @return the count, 16-bit (65536 fields read as 0); 1 when either string is empty. */
TALLOW_API int16_t    DS_COUNTFIELDS(HostString source, HostString delimiter);
/** The number of occurrences of `delimiter`, found from the left without overlap.
 *  @param source the delimited string.
 *  @param delimiter the delimiter.
 *  @return the count, 16-bit (32768 and more read as negative); 0 when either string is
 *  empty. */
TALLOW_API int16_t    DS_COUNTDLMS(HostString source, HostString delimiter);
/** A copy of `source` with every occurrence of `old_delimiter` replaced by
 *  `new_delimiter`, which may be empty (deleting them) or of any length; bytes written
 *  are never searched again (`a;;;b` with `;;` and `-` gives `a-;b`).
 *  @param source the delimited string.
 *  @param old_delimiter the delimiter to replace.
 *  @param new_delimiter what replaces it.
 *  @return a new string; an unchanged copy when there is nothing to replace (also for an
 *  empty `old_delimiter`); the null handle when the result is empty, would pass 65535
 *  bytes, or the store fails. */
TALLOW_API HostString DS_REPLACEDLMS(HostString source, HostString old_delimiter, HostString new_delimiter);
/** The position of an occurrence of the delimiter.
 *  @param source the delimited string.
 *  @param delimiter the delimiter.
 *  @param occurrence_no the occurrence's number, from 1; only read.
 *  @return the position (from 1) of its first byte; 0 when there is no such occurrence,
 *  the number is below 1, or either string is empty. */
TALLOW_API int32_t    DS_FINDDLM(HostString source, HostString delimiter, const int16_t *occurrence_no);
/** The first field, from `*start_field` on, that matches `search_text`. Only the three
 *  lowest bits of `*mode` count: bits 0-1 the match type, bit 2 (value 4) to ignore the
 *  case of the ASCII letters.
 *  - 1 whole: the field equals the text.
 *  - 2 prefix: the bytes from the field's start to the end of `source` (not of the field)
 *    equal the text over the shorter of the two lengths; so the text may run across
 *    fields (`a,b,c` with `b,c` matches field 2), an empty last field matches every text,
 *    and an empty text matches the first field tested.
 *  - 3 contains: the text occurs inside the field (an empty text in every non-empty field).
 *  Whole and prefix comparisons end, as equal, at a zero byte that both hold at the same
 *  place. With an empty delimiter the whole string is field 1.
 *  @param source the delimited string.
 *  @param delimiter the delimiter.
 *  @param start_field the first field to test (1 or less: field 1); only read.
 *  @param search_text the text to look for.
 *  @param mode the match type and the case bit (1, 2, 3; 5, 6, 7 ignore case); only read.
 *  @return the field's number; 0 when no field matches; -1 when the match type is 0 (mode
 *  0, 4, 8, ...), before anything else is read. Fields beyond number 32767 are not tested. */
TALLOW_API int16_t    DS_FINDFIELD(HostString source, HostString delimiter, const int16_t *start_field,
                                   HostString search_text, const int16_t *mode);
/** Which field a byte position lies in (`ab,cd` with `,` gives 0, 1, 1, -1, 2, 2, 0 for
 *  positions 0 to 6).
 *  @param source the delimited string.
 *  @param delimiter the delimiter; when empty, the whole string is field 1.
 *  @param position the byte's position, from 1; only read, before any string.
 *  @return the number of the field that holds the byte; minus that number when the byte
 *  belongs to the delimiter that ends the field; 0 when the position lies outside the
 *  string (below 1, beyond its end, or an empty `source`). Field numbers from 32768 on
 *  wrap to 16 bits. */
TALLOW_API int16_t    DS_TELLFIELD(HostString source, HostString delimiter, const int32_t *position);
/** @} */

/** @name String utilities
 *  Whole-string transformations. A byte is a character: the space is the byte 0x20 alone,
 *  and only the ASCII letters A to Z and a to z have a case; no locale is consulted. The
 *  arguments are only read, and every result is a new string that the program frees. An
 *  empty result is the null handle.
 *  @{ */

/** Removes the spaces (0x20 only) at both ends and reduces every run of spaces inside to
 *  one. Tabs, line breaks and all other bytes are ordinary text (a tab at an end stops the
 *  trimming there).
 *  @param s the text.
 *  @return a new string; the null handle when `s` is empty or all spaces, or the store
 *  fails. */
TALLOW_API HostString US_TRIM(HostString s);
/** Proper case: the first letter of each word upper case, every other letter lower case
 *  (`hELLO wORLD` gives `Hello World`). Words are separated by exactly these bytes: space,
 *  full stop, comma, semicolon, slash, tab, line feed, carriage return; other bytes neither
 *  end nor begin a word (`o'neil` gives `O'neil`, `1st` gives `1St`).
 *  @param s the text.
 *  @return a new string of the same length; the null handle when `s` is empty or the store
 *  fails. */
TALLOW_API HostString US_PROPER(HostString s);
/** The bytes of `s` in reverse order.
 *  @param s the text.
 *  @return a new string of the same length; the null handle when `s` is empty or the store
 *  fails. */
TALLOW_API HostString US_REVERSE(HostString s);
/** `s` at the left of a field of `|*width|` bytes, filled on the right with the fill byte.
 *  A longer text is cut: it loses its end.
 *  @param s the text.
 *  @param width the field's width; a negative width acts as its magnitude (-32768 as
 *  32768); only read.
 *  @param fill its first byte is the fill byte; a space when `fill` is empty.
 *  @return a new string of exactly the width; the null handle for a width of 0 or when the
 *  store fails. */
TALLOW_API HostString US_LJUSTIFY(HostString s, const int16_t *width, HostString fill);
/** `s` at the right of a field of `|*width|` bytes, filled on the left; a longer text is
 *  cut and loses its start (`abcdef` in 4 gives `cdef`).
 *  @param s the text.
 *  @param width the field's width, as for US_LJUSTIFY(); only read.
 *  @param fill its first byte is the fill byte; a space when `fill` is empty.
 *  @return as US_LJUSTIFY(). */
TALLOW_API HostString US_RJUSTIFY(HostString s, const int16_t *width, HostString fill);
/** `s` in the centre of a field of `|*width|` bytes: the left side gets the smaller half
 *  of the spare room (`ab` in 5 with `*` gives `*ab**`). A longer text is cut and loses its
 *  end, as with US_LJUSTIFY().
 *  @param s the text.
 *  @param width the field's width, as for US_LJUSTIFY(); only read.
 *  @param fill its first byte is the fill byte; a space when `fill` is empty.
 *  @return as US_LJUSTIFY(). */
TALLOW_API HostString US_CJUSTIFY(HostString s, const int16_t *width, HostString fill);
/** The bytes of `s` that are not in `set`, in their order. Membership is exact byte
 *  equality (case counts; any byte, zero included, can be a member).
 *  @param s the text.
 *  @param set the bytes to remove.
 *  @return a new string (a copy of `s` for an empty set); the null handle when nothing is
 *  left or the store fails. */
TALLOW_API HostString US_STRIPOUT(HostString s, HostString set);
/** The bytes of `s` that are in `set`, in their order (`x1y22z` with `12` gives `122`).
 *  @param s the text.
 *  @param set the bytes to keep.
 *  @return a new string; the null handle when no byte is kept (also for an empty set) or
 *  the store fails. */
TALLOW_API HostString US_LEAVEONLY(HostString s, HostString set);
/** Each byte of `s` that occurs in `from_set` replaced by the byte at the same position of
 *  `to_set`; the first occurrence in `from_set` counts. Every byte is looked up in the
 *  untouched `s`, so pairs can swap bytes (`ab` from `ab` to `ba` gives `ba`).
 *  @param s the text.
 *  @param from_set the bytes to replace.
 *  @param to_set their replacements, as long as `from_set`.
 *  @return a new string of the length of `s` (a copy when both sets are empty); the null
 *  handle when the sets differ in length, whatever `s` holds, when `s` is empty, or when
 *  the store fails. */
TALLOW_API HostString US_TRANSLATE(HostString s, HostString from_set, HostString to_set);
/** @} */

/** @name The embedded host
 *  String variables and memory for programs that bring no host of their own.
 *  @{ */

/** A new string variable.
 *  @param bytes the bytes it holds; NULL for `len` zero bytes.
 *  @param len its length; 0 gives an empty variable, not the null handle.
 *  @return its handle, which the program ends with tallow_str_free(); 0 when `len` is over
 *  65535 or memory or handles run out. */
TALLOW_API HostString  tallow_str_new(const void *bytes, size_t len);
/** Replaces the bytes of a string.
 *  @param h a live string (a variable or a result).
 *  @param bytes the new bytes; they may lie inside `h` itself. NULL for `len` zero bytes,
 *  as in tallow_str_new().
 *  @param len their number.
 *  @return 0; non-zero, with `h` unchanged, for the null handle or a handle that names no
 *  string, `len` over 65535, or out of memory. */
TALLOW_API int         tallow_str_assign(HostString h, const void *bytes, size_t len);
/** Several empty string variables whose handles stand 2 apart in their low half: the
 *  strings behind one string slot of a host record (see @ref host_records).
 *  @param count how many, 1 to 32768.
 *  @return the first handle (the others are it + 2, + 4, ...; the program ends each with
 *  tallow_str_free()); 0 when `count` is 0 or too large or memory runs out. */
TALLOW_API HostString  tallow_str_run(uint16_t count);
/** Ends a string variable or a result: its bytes are released and its handle names no
 *  string from now on (the store may issue the same handle again for a new string).
 *  @param h the string; 0 and handles that name no string are ignored. */
TALLOW_API void        tallow_str_free(HostString h);
/** The length of a string.
 *  @param h the string.
 *  @return its length in bytes; 0 for an empty string or a handle that names none. */
TALLOW_API uint16_t    tallow_str_len(HostString h);
/** The bytes of a string, tallow_str_len() of them, not terminated.
 *  @param h the string.
 *  @return a pointer that stays valid until the string is next changed or ended (by the
 *  program or by a function it is passed to); NULL when the string is empty. */
TALLOW_API const char *tallow_str_data(HostString h);
/** The number of strings alive in the store (variables and results not yet ended), for
 *  leak checks: after any call it has grown by exactly the strings handed to the program.
 *  @return the count. */
TALLOW_API size_t      tallow_str_count(void);
/** A block of host memory to hold host records (see @ref host_records).
 *  @param size its size, 1 to 65536 bytes.
 *  @return the zero-filled block, which the program ends with tallow_block_free(); NULL
 *  for a size out of range or when memory runs out. */
TALLOW_API void       *tallow_block_new(size_t size);
/** Ends a block of tallow_block_new(); strings whose handles it holds stay alive.
 *  @param block the block; NULL is ignored. */
TALLOW_API void        tallow_block_free(void *block);
/** @} */

/** @name Meanings and versions
 *  @{ */

/** The meaning of a record function's result code.
 *  @param code a result code (::TallowResult).
 *  @return a static text ("out of memory" for -3); "unknown result code" for a number that
 *  is none. */
TALLOW_API const char *tallow_result_text(int code);
/** The version of the library that is linked, to compare with ::TALLOW11_VERSION_STRING.
 *  @return "MAJOR.MINOR.PATCH", a static text. */
TALLOW_API const char *tallow_version(void);
/** @} */

#ifdef __cplusplus
}
#endif

#endif /* TALLOW11_TALLOW11_H */
