// One field of every line of a run of lines, in one pass: for streams of short lines,
// where a call per line would cost more than finding the field.
#pragma once

#include <cstddef>
#include <string_view>

namespace tallow::fields {

// The room line_fields needs beyond the run's size: it may write scratch bytes there.
inline constexpr std::size_t kLineFieldsSlack = 16;

// For each line of `run` (lines end at '\n'; the last may have none), field `field_no`
// (from 1) of the line split by the one-byte `delimiter` (not '\n'), as get_field gives it,
// followed by '\n' where the line has one. Writes into `out`, which has room for
// run.size() + kLineFieldsSlack bytes; returns the bytes written (at most run.size()).
std::size_t line_fields(std::string_view run, char delimiter, long field_no, char *out) noexcept;

}  // namespace tallow::fields
