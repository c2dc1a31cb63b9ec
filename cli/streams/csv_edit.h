// The field edits of field put, insert and remove on a record's unquoted fields, by the
// rules the field functions follow on a delimited string: the fields before the edited
// one and those after it are kept as two pieces, and a piece that holds no bytes (no
// fields, or one empty field) is dropped together with the delimiter that would join it.
#pragma once

#include <string_view>
#include <vector>

#include "cli/streams/stream_job.h"

namespace tallow::cli {

// `fields` (at least one) edited as `kind` (Put, Insert or Remove) edits field `n` with
// `value`, into `out` (cleared first). A result with no bytes is one empty field.
void edit_fields(StreamKind kind, const std::vector<std::string_view> &fields, long n, std::string_view value,
                 std::vector<std::string_view> &out);

}  // namespace tallow::cli
