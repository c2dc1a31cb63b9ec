// Values of record items: read from text by their type, with range checks, into the
// bytes that a host record or an item variable holds, and written back as text or JSON.
// A numeric value's bytes are its little-endian form (2, 4 or 8 bytes); a string's
// bytes are the string itself.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

#include "cli/records/item_type.h"
#include "tallow11/tallow11.hpp"

namespace tallow::cli {

// The bytes of `text` read as a value of `type`: '%' a 16-bit and '&' a 32-bit integer,
// '!' a single and '#' a double real, '@' currency (an exact decimal with up to four
// places, kept as a 64-bit count of ten-thousandths), '$' any string of up to 65535
// bytes, "$*n" a string of at most n bytes. A text that does not fit is a usage error
// naming `what`.
std::string encode_value(const ItemType &type, std::string_view text, std::string_view what);

// The text of a value for an output line: numbers in decimal, strings as they are.
std::string format_value(const ItemType &type, std::string_view bytes);

// The text of a value for a person: numbers in decimal, strings quoted and escaped.
std::string show_value(const ItemType &type, std::string_view bytes);

// The value as JSON: integers as numbers, reals as numbers (non-finite ones as the
// strings "nan", "inf", "-inf"), currency as a decimal string (exact, unlike a JSON
// number read as a binary real), strings as strings.
nlohmann::json json_value(const ItemType &type, std::string_view bytes);

// The value of the C++ interface that holds the bytes of a value of `type`.
Value value_of_bytes(const ItemType &type, std::string_view bytes);

// The bytes of a value of the C++ interface, in the form encode_value gives.
std::string bytes_of_value(const Value &value);

}  // namespace tallow::cli
