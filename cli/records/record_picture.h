// The picture of a record string for a person: an annotated hex dump with each item's
// offset, bytes, number, type and value.
#pragma once

#include <string>
#include <string_view>

#include "cli/records/record_layout.h"

namespace tallow::cli {

// The picture of `record` read with the template `tmpl` (scanned as `scan`), and the
// walk it was drawn from. Bytes that no item holds are drawn too: those after the last
// item, and those from a damaged item on.
std::string record_picture(std::string_view tmpl, const TemplateScan &scan, std::string_view record, RecordWalk &walk);

}  // namespace tallow::cli
