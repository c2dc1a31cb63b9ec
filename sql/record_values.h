// Item values between SQL, JSON and the record functions: which SQL or JSON value an item
// of each type takes and gives, and currency as an exact decimal text.
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <vector>

#include "sql/item_forms.h"
#include "sql/sql_api.h"
#include "tallow11/tallow11.hpp"

namespace tallow::sql {

// The type of a host record's value, its type text, and currency as decimal text, as
// both SQL extensions have them.
using item_forms::format_currency;
using item_forms::host_record_values;
using item_forms::type_text;
using item_forms::ValueType;

// A decimal text with at most four places, an optional sign and point; SqlError for any
// other text and for a value that does not fit 64 bits of ten-thousandths.
Currency parse_currency(std::string_view text);

// The item value that an SQL argument gives an item of `type`. INTEGER for '%' and '&'
// (range-checked), INTEGER or REAL for '!' and '#', an exact decimal TEXT, an INTEGER or
// a REAL (rounded to four places) for '@', TEXT or BLOB for strings. SqlError otherwise.
Value value_from_sql(sqlite3_value *value, const ValueType &type);
// Gives an item value as the SQL result: INTEGER, REAL, TEXT for currency, and TEXT for
// a string that is valid UTF-8, else BLOB.
void result_value(sqlite3_context *ctx, const Value &value) noexcept;

// An item value as JSON: numbers as numbers (non-finite reals as "NaN", "Infinity",
// "-Infinity"), currency as its decimal text, a string as a JSON string when it is valid
// UTF-8, else as {"hex": "..."}.
nlohmann::json value_to_json(const Value &value);
// The inverse of value_to_json for an item of `type`; a currency may also be a JSON
// number, and a string null (an empty string, as a null slot holds). SqlError for a
// value of the wrong kind or out of range.
Value value_from_json(const nlohmann::json &json, const ValueType &type);

}  // namespace tallow::sql
