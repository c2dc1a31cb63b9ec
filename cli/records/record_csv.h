// Streams of records as CSV: each record's values as one CSV record (quoted as needed, so
// that any string value reads back), a header of item names, and the check that keeps a
// plain --rows line from holding a value it cannot give back.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "cli/output/line_io.h"
#include "cli/records/record_codec.h"

namespace tallow::cli {

// record pack --csv: every CSV record of every input (standard input for "-") packed into
// one record of the stream written to `out`; with `header` the first record of each
// input is passed over. A usage error naming the input and record for a record whose
// values do not suit the template; exit status 1 for a record that is not CSV.
void pack_csv_records(const RecordCodec &codec, const std::vector<std::string> &inputs, char delimiter, bool header,
                      Output &out);

// The names of a header line for `count` items: `names` split at commas (a usage error
// unless there are exactly `count`), or item1, item2, ... when `names` is empty.
std::vector<std::string> header_names(std::string_view names, std::size_t count);

// The first value (from 1) that holds the delimiter, CR or LF, which a line of values
// joined by the delimiter cannot give back; 0 when there is none.
std::size_t unsafe_value(const std::vector<std::string> &texts, std::string_view delimiter);

}  // namespace tallow::cli
