// Running a field or text command over records rather than lines: CSV records (--csv),
// each split into its unquoted fields and written back quoted as needed, or lines whose
// first is a header (--header with a plain delimiter). One thread reads each input from
// its start, since only a scan from the start tells where a CSV record begins; the CSV
// records of a large regular file are then answered on several threads (csv_threads.h).
#pragma once

#include <string_view>
#include <vector>

#include "cli/output/line_io.h"
#include "cli/streams/stream.h"
#include "cli/streams/stream_job.h"

namespace tallow::cli {

// Every record of every input through the command; `text`, when given, is the one input
// (--text). With --header the first record of each input is its header: the first
// input's names resolve -n, the header is written once (the selected names for field
// get), and the later inputs' headers are passed over. A malformed CSV record ends the
// run with exit status 1 after the records before it are written. `threads` as the
// stream engine takes it: 0 chooses by the input's size.
void run_records(StreamJob job, const std::vector<StreamInput> &inputs, const std::string *text, Output &out,
                 StreamReport &report, unsigned threads = 0);

// field names: the names in the header of each input, one a line, numbered from 1.
void print_names(const StreamJob &job, const std::vector<StreamInput> &inputs, Output &out, StreamReport &report);

// The delimiter byte of a CSV job; a usage error when it is not one byte, or is a quote,
// CR or LF, which CSV cannot use.
char csv_delimiter(std::string_view delimiter, std::string_view what);

}  // namespace tallow::cli
