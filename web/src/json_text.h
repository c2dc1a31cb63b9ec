// One record value as JSON text, as `tallow record unpack --jsonl` writes it, made
// straight into the output: the page's hot path when it decodes a stream. The tool builds
// a JSON value and serializes it; this gives the same text (numbers as the JSON library
// writes them, currency as a decimal string, non-finite reals as "nan", "inf", "-inf",
// strings escaped, and a string that is not UTF-8 text as {"hex": "..."}) without the
// temporary values, whose cost in a WebAssembly build is mostly the exception machinery
// around each call.
#pragma once

#include <string>
#include <string_view>

#include "cli/records/item_type.h"

namespace tallow::web {

// Appends the JSON text of the value held in `bytes` (a numeric item's 2, 4 or 8 bytes,
// or a string) to `out`.
void append_json(const cli::ItemType &type, std::string_view bytes, std::string &out);

}  // namespace tallow::web
