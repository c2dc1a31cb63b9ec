// Escapes in string arguments, so that any byte can be given on a command line, and
// quoting of bytes for a person to read.
#pragma once

#include <string>
#include <string_view>

namespace tallow::cli {

// The bytes that `text` stands for with its escapes \\ \t \n \r \0 and \xHH (two hex
// digits) decoded; every other byte stands for itself. An unknown or incomplete escape
// is a usage error naming `what` (the option or argument it came from).
std::string decode_escapes(std::string_view text, std::string_view what);

// `bytes` between double quotes, printable ASCII as it is and everything else escaped
// the same way (\\, \", \t, \n, \r, \0, \xHH), so that the text is unambiguous.
std::string quote_bytes(std::string_view bytes);

// The bytes as pairs of lower-case hex digits with no separator.
std::string hex_of(std::string_view bytes);

}  // namespace tallow::cli
