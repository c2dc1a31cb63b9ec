// Item values between SQL and the record functions: which SQL value an item of each type
// takes (ss_storeitem, ss_pack), and the text and JSON that an item's value gives
// (ss_fetchitem, ss_items, ss_unpack). Currency is an exact decimal text throughout.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sql/item_forms.h"
#include "tallow11/tallow11.hpp"

namespace tallow::pg {

// The type of a host record's value, and currency as decimal text, as both SQL
// extensions have them.
using item_forms::format_currency;
using item_forms::host_record_values;
using item_forms::ValueType;

// RecordError(TALLOW_BAD_TEMPLATE) saying where and why reading stopped, for an item after
// a fault in the template (a bad character, a pending number); nothing otherwise.
void refuse_faulty(const Template &tmpl, int item_no);

// The type of item `item_no` of `tmpl`; SqlError (22023) when the template has none, or
// RecordError(TALLOW_BAD_TEMPLATE) when it stops early before that item.
ValueType item_value_type(const Template &tmpl, int item_no);
// An SQL argument given as an item's value, in the form it came in.
struct SqlInput {
    enum Kind { Integer, Real, Decimal, Text, Bytes } kind;
    const char *type_name;  // the SQL type, for messages: "integer", "numeric", ...
    std::int64_t integer = 0;
    double real = 0;
    std::string_view text;  // Decimal (as the server prints it), Text and Bytes
};

// The item value that `input` gives an item of `type`: integers range-checked (22003),
// reals, currency from an exact decimal (at most four places) or a number, strings from
// text or bytea. Text is read as the item's type reads it. SqlError otherwise.
Value value_from_sql(const SqlInput &input, const ValueType &type);

// An element of a JSON array given to ss_pack, as the server read it.
struct JsonInput {
    enum Kind { Null, Boolean, Number, String, Hex, Other } kind;
    const char *json_type;  // "null", "boolean", "number", "string", "array", "object"
    std::string_view text;  // Number: the number as the server prints it; String, Hex: its text
};

// The item value that a JSON element gives an item of `type`: numbers for numbers (a
// currency also from a decimal string), strings from a string or {"hex": "..."}, null an
// empty string. SqlError (22P02 for a value of the wrong kind, 22003 out of range).
Value value_from_json(const JsonInput &input, const ValueType &type);

// Room for the text of any number item.
using NumberText = char[64];

// An item's value as text: numbers in their shortest exact form ("NaN", "Infinity" and
// "-Infinity" for reals that are not finite) written into `buffer`, currency as its
// decimal text, a string as its bytes (a view into `value`). A string whose bytes are
// not valid text in the database's encoding is SqlError (22021) naming item `item_no`,
// never text the database cannot hold.
std::string_view item_text(const Value &value, int item_no, NumberText &buffer);

// Appends an item's value to JSON text: numbers as numbers (non-finite reals as the
// strings "NaN", "Infinity", "-Infinity"), currency as its decimal text, a string as a
// JSON string when its bytes are valid text for the database (`is_text`), else as
// {"hex": "..."}.
void append_json(std::string &json, const Value &value, bool (*is_text)(std::string_view) noexcept);

// A decimal text with at most four places, an optional sign and point; SqlError for any
// other text and for a value that does not fit 64 bits of ten-thousandths.
Currency parse_currency(std::string_view text);

}  // namespace tallow::pg
