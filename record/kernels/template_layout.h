// The layout query: one pass over a template that gives each entry with the items it
// stands for, its pieces and the run of fields it takes in a host record, then the
// totals and where and why the reading stopped. Nothing is kept per item: an item's
// place follows from its entry (layout_item).
#pragma once

#include <cstddef>
#include <string_view>

#include "record/kernels/template_reader.h"
#include "tallow11/tallow11.hpp"

namespace tallow::record {

// Reads a template entry by entry, to its length (a zero byte is a bad character, as
// for the item functions and the queries).
class LayoutReader {
public:
    explicit LayoutReader(std::string_view tmpl) noexcept : reader_(tmpl), length_(tmpl.size()) {}

    // The next entry into *entry; false once the template ends or a fault stops it.
    bool next(LayoutEntry *entry) noexcept;

    // The totals over the entries read so far, and (after next gave false) the stop.
    void totals(TemplateLayout *layout) const noexcept;

private:
    TemplateReader reader_;
    std::size_t length_;
    std::size_t items_ = 0, pieces_ = 0, host_size_ = 0, record_size_ = 0;
    TemplateStop stop_ = TemplateStop::End;
    std::size_t stop_offset_ = 0;
};

// Item `k` (from 0, below entry.items) of an entry: its number, piece and host-record
// field.
LayoutItem layout_item(const LayoutEntry &entry, std::size_t k) noexcept;

}  // namespace tallow::record
