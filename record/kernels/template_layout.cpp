/*
 * Turns a template into entries with their places in the host record and in the item and piece
 * numbering. Each next() takes one entry from the scanner, places it at the sums so far, then adds
 * it to them. totals() reports those sums and the stop, which is set when next() gives false;
 * layout_item() works from an entry alone.
 */
#include "record/kernels/template_layout.h"

namespace tallow::record {

bool LayoutReader::next(LayoutEntry *out) noexcept {
    std::size_t start = reader_.offset();
    Step s = reader_.step();
    // For " ,R2$" the start moves to 1, then 2, and stays there once R2 is pending.
    while (s == Step::Prefix) {
        // An entry begins at its first prefix; separators before it belong to no entry.
        if (!reader_.pending()) start = reader_.offset();
        s = reader_.step();
    }
    if (s != Step::Entry) {
        // "R2 $" stops at offset 2 as PendingNumber. The offset test precedes peek(), which needs
        // a byte left to read.
        stop_ = s == Step::End ? TemplateStop::End
                : reader_.pending() && reader_.offset() < length_ &&
                        (reader_.peek() == ' ' || reader_.peek() == ',')
                    ? TemplateStop::PendingNumber
                    : TemplateStop::BadCharacter;
        stop_offset_ = reader_.offset();
        return false;
    }
    const Entry &e = reader_.entry();
    LayoutEntry entry{};
    entry.type = static_cast<char>(e.code);
    entry.fixed = e.fixed;
    entry.width = e.width;
    entry.repeat = e.repeat;
    entry.array = e.array;
    entry.first_item = static_cast<int>(items_ + 1);
    entry.items = e.count();
    entry.first_piece = static_cast<int>(pieces_ + 1);
    entry.pieces = e.pieces();
    entry.offset = host_size_;
    if (is_numeric(e.code)) {
        entry.field_size = item_size(e.code);
        entry.fields = e.count();
        entry.per_field = 1;
    } else if (e.fixed) {
        entry.field_size = e.width;
        entry.fields = e.count();
        entry.per_field = 1;
    } else {
        // "R2A3$" takes 2 slots of 4 bytes, each standing for 3 strings, while the record size
        // grows by 6 length words, 12 bytes.
        entry.field_size = 4;
        entry.fields = e.pieces();
        entry.per_field = e.per_piece();
    }
    entry.template_offset = start;
    items_ += e.count();
    pieces_ += e.pieces();
    host_size_ += entry.field_size * entry.fields;
    record_size_ += std::size_t{item_size(e.code)} * e.count();
    *out = entry;
    return true;
}

void LayoutReader::totals(TemplateLayout *layout) const noexcept {
    layout->items = static_cast<int>(items_);
    layout->pieces = static_cast<int>(pieces_);
    layout->host_record_size = host_size_;
    layout->record_size = record_size_;
    layout->stop = stop_;
    layout->stop_offset = stop_offset_;
}

LayoutItem layout_item(const LayoutEntry &entry, std::size_t k) noexcept {
    // An array of 0 counts as 1, which also keeps the divisions below from dividing by zero.
    auto per_piece = static_cast<std::size_t>(entry.array == 0 ? 1 : entry.array);
    LayoutItem item{};
    item.number = entry.first_item + static_cast<int>(k);
    item.piece = entry.first_piece + static_cast<int>(k / per_piece);
    item.type = entry.type;
    item.fixed = entry.fixed;
    item.width = entry.width;
    item.size = entry.field_size;
    if (entry.type == '$' && !entry.fixed) {
        // In "R2A3$", k = 4 is string 1 of the second slot, 4 bytes into the entry.
        item.offset = entry.offset + (k / per_piece) * 4;
        item.slot_string = static_cast<int>(k % per_piece);
    } else {
        item.offset = entry.offset + k * entry.field_size;
    }
    return item;
}

}  // namespace tallow::record
