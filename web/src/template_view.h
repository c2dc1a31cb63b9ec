// What the page shows of a template: one row per item with its place in the host record,
// the record string's items in order with their sizes, the pieces, and where the reading
// stopped. Drawn from the library's layout query, as `tallow template layout` is.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tallow::web {

struct ItemRow {
    int number;          // from 1
    std::string type;    // "%", "$*10", ...
    int piece;           // from 1
    int host_offset;     // of its field in the host record (a '$' item: of its slot)
    int host_size;       // bytes of that field: 2, 4 or 8; n; 4 for a slot
    int slot_string;     // a '$' item: its string within the slot, from 0
    std::string record_offset;  // in the record string: "6", "4+L2", "6+L2..L3"
    std::string record_size;    // "2", "8", "2+L3"
};

struct TemplateView {
    std::string status;        // "valid", or where reading stopped and why
    int items = 0;             // a true total
    int pieces = 0;
    int host_record_size = 0;
    int record_size = 0;       // of the empty record string
    std::vector<ItemRow> rows; // at most `limit` of them
};

// The view of `tmpl`, with rows for its first `limit` items.
TemplateView view_template(std::string_view tmpl, int limit);

}  // namespace tallow::web
