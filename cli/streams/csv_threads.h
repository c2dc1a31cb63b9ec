// CSV records of a file in memory answered on several threads. A CSV record may span
// lines, so where a part of the file begins is not known from its bytes alone: each part
// is made to begin after a line end that an even number of quotes precedes (outside any
// quoted field, when every quote stands where RFC 4180 puts it), and the parts are taken
// as answered only while each one ends exactly where the next begins, which makes the
// first part's start (a record's start) hold for each in turn. A part that does not is
// left to the caller, who reads on from where the last good one ended on one thread: the
// output is the same either way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cli/output/line_io.h"
#include "cli/streams/line_op.h"

namespace tallow::cli {

// A command's work on one CSV record; each thread has its own.
class CsvRecordOp {
public:
    virtual ~CsvRecordOp() = default;
    // Appends the record's result, without a line end.
    virtual void apply(const std::vector<std::string_view> &fields, OutBytes &out) = 0;
};

// Where the threads stopped: every record before `stop` (an offset in `bytes`) is
// answered and written, `records` of them.
struct CsvPartsDone {
    std::size_t stop = 0;
    std::uint64_t records = 0;
};

// Answers the records of `bytes` from offset `from` (a record's start) on `threads`
// threads, in parts of about `chunk` bytes, and writes the results in order to `out`,
// each followed by '\n'. A malformed record, or one longer than 65535 bytes, in a part
// that holds ends the run as the one-thread reader would (the records before it written),
// named by `name`, its number counted on from `records_before`.
CsvPartsDone answer_csv_parts(std::string_view bytes, std::size_t from, char delimiter,
                              const std::function<std::unique_ptr<CsvRecordOp>()> &make_op, unsigned threads,
                              std::size_t chunk, const std::string &name, std::uint64_t records_before, Output &out);

}  // namespace tallow::cli
