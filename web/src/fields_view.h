// `tallow field get` on the lines of a text: each line's fields in a list (the tool's
// list syntax) joined by the delimiter, one result line per input line.
#pragma once

#include <string>
#include <string_view>

namespace tallow::web {

struct FieldsOut {
    std::string text;     // the results, each line ended by '\n'
    std::string error;    // why the run stopped (a bad list, a line over 65535 bytes)
};

// The output of `tallow field get -d delimiter -n list` for `input` (a last line without
// a newline is a line too). A bad list gives no output; a line longer than 65535 bytes
// stops the run there, after the lines before it.
FieldsOut field_get(std::string_view input, std::string_view delimiter, std::string_view list);

}  // namespace tallow::web
