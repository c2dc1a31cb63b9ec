/* tallow11.h - the C interface of the TALLOW11 string library.
 *
 * Three families of exports work on host strings:
 *   SS_  record strings: typed values packed by a template of type codes
 *   DS_  delimited fields: get, put, insert, remove, count and find fields
 *   US_  string utilities: trim, proper case, reverse, justify, filter, translate
 *
 * Strings are reached through 32-bit handles (HostString). Programs that bring no
 * host of their own use the embedded host at the end of this header: make string
 * variables with tallow_str_new, pass their handles, free what the exports return
 * with tallow_str_free.
 *
 * Integers passed by reference (const int16_t *, const int32_t *) are only read.
 * Every string is 0 to 65535 bytes of any value; no terminator is relied on.
 */
#ifndef TALLOW11_TALLOW11_H
#define TALLOW11_TALLOW11_H

#include <stddef.h>
#include <stdint.h>

#if defined(__GNUC__) || defined(__clang__)
#define TALLOW_API __attribute__((visibility("default")))
#else
#define TALLOW_API
#endif

/* The library's version. */
#define TALLOW11_VERSION_MAJOR 1
#define TALLOW11_VERSION_MINOR 0
#define TALLOW11_VERSION_PATCH 0
#define TALLOW11_VERSION_STRING "1.0.0"

#ifdef __cplusplus
extern "C" {
#endif

/* The result codes of the record functions (SS_). */
enum TallowResult {
    TALLOW_OK                  = 0,    /* success */
    TALLOW_BAD_TEMPLATE        = -1,   /* unusable template or host record */
    TALLOW_WRONG_TYPE          = -2,   /* wrong type, or record string too short */
    TALLOW_NO_MEMORY           = -3,   /* out of memory, or a host string service failed */
    TALLOW_BAD_HOST_RECORD     = 456,  /* the host record lies in no block of host memory */
    TALLOW_RECORD_SHORT        = 502,  /* record string too short or damaged */
    TALLOW_LENGTH_WORD_MISSING = 503,  /* a string's length word is missing */
    TALLOW_STRING_PAST_END     = 504,  /* a string runs past the end of the record */
    TALLOW_NO_RECORD_STRING    = 3034  /* nowhere to put the record string */
};

typedef uint32_t  HostString;   /* handle of a host string; 0 is the null handle, the empty string */
typedef uintptr_t HostValue;    /* value of SS_STOREITEM/SS_FETCHITEM: (HostValue)&variable for a
                                   numeric item, (HostValue)handle for a string item */

/* Module frame */
TALLOW_API int16_t WEP(int16_t exit_code);
TALLOW_API int16_t ___EXPORTEDSTUB(void);

/* Record strings */
/* A host record is an address inside a block of tallow_block_new whose fields follow one
   another as the template describes them: numbers as stored, a `$*n` field as n bytes
   padded with spaces, and a `$` entry as 4-byte string slots (a handle, low half first;
   with an array prefix An, the first of n handles 2 apart, as tallow_str_run makes them).
   SS_STOREALL replaces `record` with the packed record string; SS_FETCHALL fills the host
   record from `record`, putting new strings into null slots (the program frees them).
   Both return 0 or a result code: -1 template or host record unusable, -2 record string
   too short, -3 out of memory, 456 address in no block, 503/504 damaged string,
   3034 `record` is the null handle. */
TALLOW_API int16_t    SS_STOREALL(void *host_record, HostString tmpl, HostString record);
TALLOW_API int16_t    SS_FETCHALL(HostString record, HostString tmpl, void *host_record);
TALLOW_API int16_t    SS_STOREITEM(HostString record, HostString tmpl, const int16_t *item_no,
                                   HostString type_code, HostValue value);
TALLOW_API int16_t    SS_FETCHITEM(HostString record, HostString tmpl, const int16_t *item_no,
                                   HostString type_code, HostValue value);
TALLOW_API int16_t    SS_PIECECOUNT(HostString tmpl);
TALLOW_API int16_t    SS_PIECEITEMNO(HostString tmpl, const int16_t *piece_no);
TALLOW_API int16_t    SS_PIECESIZE(HostString tmpl, const int16_t *piece_no);
TALLOW_API int16_t    SS_ITEMCOUNT(HostString tmpl);
TALLOW_API HostString SS_ITEMTYPE(HostString tmpl, const int16_t *item_no);

/* Delimited fields */
TALLOW_API HostString DS_GETFIELD(HostString source, HostString delimiter, const int16_t *field_no);
TALLOW_API HostString DS_PUTFIELD(HostString source, HostString delimiter, const int16_t *field_no,
                                  HostString new_value);
TALLOW_API HostString DS_INSERTFIELD(HostString source, HostString delimiter, const int16_t *field_no,
                                     HostString new_value);
TALLOW_API HostString DS_REMOVEFIELD(HostString source, HostString delimiter, const int16_t *field_no);
TALLOW_API int16_t    DS_COUNTFIELDS(HostString source, HostString delimiter);
TALLOW_API int16_t    DS_COUNTDLMS(HostString source, HostString delimiter);
TALLOW_API HostString DS_REPLACEDLMS(HostString source, HostString old_delimiter, HostString new_delimiter);
TALLOW_API int32_t    DS_FINDDLM(HostString source, HostString delimiter, const int16_t *occurrence_no);
TALLOW_API int16_t    DS_FINDFIELD(HostString source, HostString delimiter, const int16_t *start_field,
                                   HostString search_text, const int16_t *mode);
TALLOW_API int16_t    DS_TELLFIELD(HostString source, HostString delimiter, const int32_t *position);

/* String utilities */
TALLOW_API HostString US_TRIM(HostString s);
TALLOW_API HostString US_PROPER(HostString s);
TALLOW_API HostString US_REVERSE(HostString s);
TALLOW_API HostString US_LJUSTIFY(HostString s, const int16_t *width, HostString fill);
TALLOW_API HostString US_RJUSTIFY(HostString s, const int16_t *width, HostString fill);
TALLOW_API HostString US_CJUSTIFY(HostString s, const int16_t *width, HostString fill);
TALLOW_API HostString US_STRIPOUT(HostString s, HostString set);
TALLOW_API HostString US_LEAVEONLY(HostString s, HostString set);
TALLOW_API HostString US_TRANSLATE(HostString s, HostString from_set, HostString to_set);

/* The embedded host: strings and memory for programs that bring no host of their own. */

/* A new string variable holding len bytes (zero bytes when bytes is NULL); len 0 gives an
   empty variable, not the null handle. Returns 0 when len > 65535 or memory runs out. */
TALLOW_API HostString  tallow_str_new(const void *bytes, size_t len);
/* Replaces the bytes of variable h with len bytes from bytes, which may lie inside h
   itself, or with len zero bytes when bytes is NULL (as tallow_str_new). 0, or non-zero
   with h unchanged (null or unknown handle, len > 65535, out of memory). */
TALLOW_API int         tallow_str_assign(HostString h, const void *bytes, size_t len);
/* count empty variables whose handles stand 2 apart in their low half (the strings behind
   one string slot of a host record). Returns the first, or 0. */
TALLOW_API HostString  tallow_str_run(uint16_t count);
/* Ends a variable or a result; 0 and unknown handles are ignored. */
TALLOW_API void        tallow_str_free(HostString h);
TALLOW_API uint16_t    tallow_str_len(HostString h);
/* The bytes of h, valid until h is next changed or freed; NULL when the string is empty. */
TALLOW_API const char *tallow_str_data(HostString h);
/* Strings alive in the store, for leak checks. */
TALLOW_API size_t      tallow_str_count(void);
/* A zero-filled block of host memory, 1 to 65536 bytes, to hold host records; NULL on failure. */
TALLOW_API void       *tallow_block_new(size_t size);
TALLOW_API void        tallow_block_free(void *block);

/* Meanings and versions. */

/* The meaning of a record function's result code ("out of memory" for -3); for a number
   that is no result code, "unknown result code". The text is static. */
TALLOW_API const char *tallow_result_text(int code);
/* The library's version, "MAJOR.MINOR.PATCH", as TALLOW11_VERSION_STRING. */
TALLOW_API const char *tallow_version(void);

#ifdef __cplusplus
}
#endif

#endif /* TALLOW11_TALLOW11_H */
