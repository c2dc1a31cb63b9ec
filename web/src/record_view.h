// What the page shows of a file of records: a single record string or a stream of them
// (each after its 16-bit little-endian length), each record's values as `tallow record
// unpack --jsonl` writes them, damaged records with their byte offset and what is wrong,
// where each item's bytes lie, and a value stored into a record as `tallow record set`
// stores it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cli/records/record_codec.h"

namespace tallow::web {

enum class FileKind { Auto, Single, Stream };

// The records of a file, decoded. `lines` holds one line per record, '\n' after each:
//   offset \x1e status \x1e message \x1e value \x1f value ...
// offset is that of the record's length word (0 for a single record); status is "ok",
// "warning" (a record holding fewer items than the template, or bytes after its last
// item: the message says which) or "damaged" (the message names the result code and its
// meaning, or what the stream lacks; no values). Values are JSON texts, which hold no
// control character, so the separators cannot occur in them.
struct Decoded {
    bool stream = false;       // which kind the file was read as
    std::size_t records = 0;   // lines in `lines`
    std::size_t damaged = 0;   // of them, damaged
    std::string lines;
    std::string error;         // the template cannot lay out a host record: nothing decoded
};

// Decodes `bytes` with `tmpl` (read to its first zero byte, as the whole-record functions
// read it). Auto reads the file as a stream when its length words frame it exactly and
// every record fits the template, else as a single record when that fits, else as
// whichever has fewer damaged records (a stream on a tie).
Decoded decode_file(std::string_view tmpl, std::string_view bytes, FileKind kind);

// Where the items of `record` lie: "offset size" pairs, one per item reached, joined by
// spaces; the record is walked as the item functions walk it.
std::string item_spans(std::string_view tmpl, std::string_view record);

// Item `item_no` of `record` set to the value written in `text`: a JSON value as `tallow
// record pack --jsonl` reads it for the item's type (a string item also takes other JSON
// as its text), or text that is no JSON value as `tallow record set` reads its VALUE
// (nan, or a string without quotes). The store is SS_STOREITEM's through set_item, as
// `tallow record set` makes it.
struct Edit {
    bool ok = false;
    std::string record;   // the new record string
    std::string message;  // why it was refused, as the tool says it
};
Edit set_value(std::string_view tmpl, std::string_view record, int item_no, std::string_view text);

}  // namespace tallow::web
