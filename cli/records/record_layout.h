// Room records/: the record and template commands: record strings packed and unpacked
// one at a time or as streams of records, items fetched and stored, records and layouts
// drawn for a person, values read and written as text, rows and JSON. Everything here
// goes through the C++ interface and this header's views of a template. It uses the
// root's messages and argument helpers, output/ for files and standard output, and
// call/ for the template queries made through the exports.
//
// The tool's views of a template, all drawn from the library's layout query
// (tallow::Template::layout()): the entries as the tool names their types, where a
// template with a fault stops, the items of a record string walked one after the other,
// and the runs of a host record. The tool lays out values, shows a record to a person and
// checks that an item it asked for was reached with them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/records/item_type.h"
#include "tallow11/tallow11.hpp"

namespace tallow::cli {

// The type of an entry's items, as the tool names it.
ItemType item_type_of(const LayoutEntry &e);

enum class TemplateEnd {
    Length,     // the item functions: the template ends after its bytes; NUL is a bad character
    FirstZero,  // the whole-record functions: the template also ends at its first NUL byte
};

// A template read for the tool: its layout, and the fault where the reading stopped.
struct TemplateScan {
    Template tmpl;
    bool fault = false;        // a bad character, or a separator while a number is pending
    std::size_t fault_at = 0;  // offset of the faulting byte
    std::string fault_reason;  // for messages: "bad character 'Q'", ...

    // The entries read before the end or a fault.
    const std::vector<LayoutEntry> &entries() const noexcept { return tmpl.layout().entries; }
    // Items over all entries, as the record functions number them.
    std::uint32_t record_items() const noexcept { return static_cast<std::uint32_t>(tmpl.layout().items); }
};

TemplateScan scan_template(std::string_view tmpl, TemplateEnd end);

// One item of a record string: where its bytes lie.
struct RecordItem {
    std::uint32_t number;   // from 1
    ItemType type;
    std::uint32_t offset;   // of its first byte (a string's length word)
    std::uint32_t size;     // all its bytes, a string's length word included
};

struct RecordWalk {
    std::vector<RecordItem> items;  // the items that lie wholly inside the record
    bool damaged = false;           // an item does not fit the bytes left
    std::string damage;             // for messages: what did not fit, and where
    std::uint32_t end = 0;          // offset just after the last whole item
};

// Walks a record string with its template's entries the way the item functions do: the
// walk ends quietly when no bytes are left before an entry, and is damaged when an item
// of the entry being read does not fit.
RecordWalk walk_record(const TemplateScan &scan, std::string_view record);

// One run of a host record: the fields that one entry stands for.
struct HostRun {
    ItemType type;
    std::uint32_t offset;      // of the run's first byte in the host record
    std::uint32_t fields;      // numbers, fixed-length fields, or string slots
    std::uint32_t field_size;  // 2, 4 or 8; n of "$*n"; 4 for a slot
    std::uint32_t per_field;   // values per field: a of "A a $" for slots, else 1
    std::uint32_t first_item;  // number of the run's first value, from 1
    std::uint32_t values() const noexcept { return fields * per_field; }
};

struct HostLayout {
    std::vector<HostRun> runs;
    std::uint32_t size = 0;    // bytes of the whole host record
    std::uint32_t values = 0;  // values over all runs: one per item
};

// The host record that a template describes, runs back to back with no padding. An
// entry of more than 65535 items, or a host record larger than one block of host memory
// (65536 bytes, two of them kept spare), is a usage error.
HostLayout lay_out_host_record(const TemplateScan &scan);

// The type of item `number`; nothing when the entries hold no such item.
std::optional<ItemType> item_type(const TemplateScan &scan, std::uint32_t number);

}  // namespace tallow::cli
