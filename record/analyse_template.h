// The template analyser behind the template queries: one walk over a template that stops
// as soon as it can answer how many items or pieces the template describes, the type of
// an item, the first item of a piece or the size of a piece.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tallow11/tallow11.h"

namespace tallow::record {

// What analyse_template is asked.
enum class Query : std::uint8_t {
    ItemCount = 1,    // the number of items
    ItemType = 2,     // the type text of item `number`
    PieceCount = 3,   // the number of pieces
    PieceItemNo = 4,  // the number of the first item of piece `number`
    PieceSize = 5,    // the number of items in piece `number`
};

// The bytes of a type-text buffer: the longest text, "$*-32768", and its zero byte fit.
inline constexpr std::size_t kTypeTextSize = 20;

// Walks the template one character (with its digits) at a time, counting items and pieces:
// an entry of R pieces of A items adds R (1 when 0) pieces and R × A items, modulo 65536.
// The walk stops after the template's last character (ItemCount, PieceCount), or after the
// first character at which the item count (ItemType) or the piece count (PieceItemNo,
// PieceSize) reaches `number`, read as unsigned; a bad character, or a separator while a
// prefix number is pending, stops it at once. At a stop the answer comes from the counts
// and the last entry read; for ItemType it is 0 and the type text of that entry ("%", "$",
// "$*12", ...; nothing when no entry was read) is written, zero-terminated, into `text` of
// kTypeTextSize bytes. A template used up with no stop answers 0 and writes nothing.
// Holds the data-segment lock for the call; owns nothing afterwards.
std::int16_t analyse_template(HostString tmpl, Query query, const std::int16_t *number, char *text) noexcept;

}  // namespace tallow::record
