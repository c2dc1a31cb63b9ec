// The template analyser behind the template queries: one walk over a template that stops
// as soon as it can answer how many items or pieces the template describes, the type of
// an item, the first item of a piece or the size of a piece.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tallow::record {

// What the analyser is asked.
enum class Query : std::uint8_t {
    ItemCount = 1,    // the number of items
    ItemType = 2,     // the type text of item `number`
    PieceCount = 3,   // the number of pieces
    PieceItemNo = 4,  // the number of the first item of piece `number`
    PieceSize = 5,    // the number of items in piece `number`
};

// The bytes of a type-text buffer: the longest text, "$*65535" or "$*-32768", and its
// zero byte fit.
inline constexpr std::size_t kTypeTextSize = 20;

// Walks the template one character (with its digits) at a time, counting items and pieces:
// an entry of R pieces of A items adds R (1 when 0) pieces and R × A items, modulo 65536.
// The walk stops after the template's last character (ItemCount, PieceCount), or after the
// first character at which the item count (ItemType) or the piece count (PieceItemNo,
// PieceSize) reaches `number`; a bad character, or a separator while a prefix number is
// pending, stops it at once. At a stop the answer comes from the counts and the last entry
// read; for ItemType it is 0 and the type text of that entry ("%", "$", "$*12", ...;
// nothing when no entry was read) is written, zero-terminated, into `text` of
// kTypeTextSize bytes (when not nullptr). A template used up with no stop answers 0 and
// writes nothing.
//
// This form answers as the exports do: counts wrap at 65536 and are given as signed
// 16-bit numbers, `number` is compared as unsigned, and a width is written read as signed.
std::int16_t analyse_template(std::string_view tmpl, Query query, std::uint16_t number, char *text) noexcept;

// The same walk at full width: counts do not wrap (an entry's own item count still does,
// as every record function counts it), a negative `number` is never reached, and a
// width is written as read (0 to 65535).
long analyse_template_wide(std::string_view tmpl, Query query, long number, char *text) noexcept;

}  // namespace tallow::record
