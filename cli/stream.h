// Stream mode, the tool's hot path: an export called on one TEXT argument, or on every
// line of standard input with one result line each, like a filter.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "cli/bound_call.h"
#include "cli/line_io.h"

namespace tallow::cli {

// Writes a result of `call`'s export as one line: a number in decimal, a string as its
// bytes exactly (whatever they hold), then '\n'. A string result is freed.
void write_result(const BoundCall &call, std::int64_t result, Output &out);

// Calls `call` with argument `input` holding `text`, or, when `text` is absent, holding
// each line of `in_fd` in turn, writing each result line to `out`. One string variable
// is reused for every line. A line of more than 65535 bytes ends the run with a usage
// error naming its number, after the results of all earlier lines are written.
void run_stream(BoundCall &call, std::size_t input, std::optional<std::string_view> text, int in_fd, Output &out);

}  // namespace tallow::cli
