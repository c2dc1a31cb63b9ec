// A record's values as one line of text: split by a delimiter string as the field
// functions split a string, or as a JSON array; and written back the same ways.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "cli/records/item_type.h"

namespace tallow::cli {

// The fields of `line` split at each occurrence of `delimiter` (not empty), leftmost
// first and not overlapping, as DS_GETFIELD numbers them: a line without the delimiter
// is one field.
std::vector<std::string_view> split_row(std::string_view line, std::string_view delimiter);

// The values of a JSON array, each as the text that encode_value reads for its item's
// type: numbers for numeric items (currency also as a decimal string, which stays exact;
// reals also as "nan", "inf", "-inf"), strings for string items, or {"hex": "..."} for a
// string that is not UTF-8 text. `types` has one entry per value expected. A usage error
// when the line is no JSON array, holds another number of values, or a value does not
// suit its item's type (naming the item).
std::vector<std::string> json_row(std::string_view line, const std::vector<ItemType> &types);

// One value as JSON, as json_row reads it back: a string that is not UTF-8 text as
// {"hex": "..."}.
nlohmann::json json_row_value(const ItemType &type, const std::string &bytes);

}  // namespace tallow::cli
