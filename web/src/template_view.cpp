/*
 * Turns a scan of template bytes into the page's totals and item rows. One pass over the layout
 * entries expands each into its items while two running values grow together: the fixed byte count
 * and the earlier strings. A row takes its record offset from both before its own item is added to
 * them.
 */
#include "web/src/template_view.h"

#include "cli/records/record_layout.h"
#include "tallow11/tallow11.hpp"

namespace tallow::web {
namespace {

// The string items before the current one as a sum of lengths, as the tool writes it:
// "L3+L5..L7".
class StringsBefore {
public:
    void add(int item) {
        // Items must come in ascending order: 2, 3, then 5 extends the first range and opens a
        // second, giving "L2..L3+L5".
        if (!ranges_.empty() && ranges_.back().second == item - 1) ranges_.back().second = item;
        else ranges_.emplace_back(item, item);
    }
    std::string text() const {
        std::string t;
        for (const auto &[first, last] : ranges_) {
            if (!t.empty()) t += '+';
            t += "L" + std::to_string(first);
            if (last != first) t += "..L" + std::to_string(last);
        }
        return t;
    }

private:
    std::vector<std::pair<int, int>> ranges_;
};

std::string type_text(const LayoutEntry &e) { return e.fixed ? "$*" + std::to_string(e.width) : std::string(1, e.type); }

}  // namespace

TemplateView view_template(std::string_view bytes, int limit) {
    cli::TemplateScan scan = cli::scan_template(bytes, cli::TemplateEnd::Length);
    const TemplateLayout &layout = scan.tmpl.layout();
    TemplateView view;
    // fault_at counts from 0, so a fault at the first byte reads as position 1.
    view.status = scan.fault ? "stops at position " + std::to_string(scan.fault_at + 1) + ": " + scan.fault_reason
                             : "valid";
    view.items = layout.items;
    view.pieces = layout.pieces;
    view.host_record_size = static_cast<int>(layout.host_record_size);
    view.record_size = static_cast<int>(layout.record_size);
    std::size_t fixed = 0;  // bytes of the record string before the item, besides string contents
    StringsBefore strings;
    for (const LayoutEntry &e : layout.entries) {
        // At the limit rows stop growing, while the totals set above still come from the whole
        // layout.
        for (int k = 0; k < e.items && static_cast<int>(view.rows.size()) < limit; ++k) {
            LayoutItem item = layout.item(e.first_item + k);
            std::string before = strings.text();
            view.rows.push_back(ItemRow{item.number, type_text(e), item.piece,
                                        static_cast<int>(item.offset), static_cast<int>(item.size), item.slot_string,
                                        std::to_string(fixed) + (before.empty() ? "" : "+" + before),
                                        e.type == '$' ? "2+L" + std::to_string(item.number) : std::to_string(e.field_size)});
            // A string adds only its 2-byte length here: after a 2-byte number and string 2, the
            // next offset is "4+L2".
            fixed += e.type == '$' ? 2 : e.field_size;
            if (e.type == '$') strings.add(item.number);
        }
    }
    return view;
}

}  // namespace tallow::web
