/*
 * Applies a parsed template to records: scan_template parses it and decides whether the place
 * where parsing stopped is a fault, and the other functions take the resulting TemplateScan.
 * walk_record steps through the bytes of one record, where string items vary in size, while
 * lay_out_host_record computes fixed offsets from the entries alone. Both number items from 1
 * across entries, as item_type does for lookups. None of these three looks at scan.fault, so a
 * caller that must refuse a bad template has to test it first.
 */
#include "cli/records/record_layout.h"

#include "cli/failure.h"

namespace tallow::cli {
namespace {

std::string describe_byte(std::uint8_t c) {
    // Space falls outside the quoted range and is shown as "byte 0x20", since it would be hard to
    // see between quotes.
    if (c >= 0x21 && c < 0x7f) return std::string("'") + static_cast<char>(c) + "'";
    static const char hex[] = "0123456789abcdef";
    return std::string("byte 0x") + hex[c >> 4] + hex[c & 15];
}

// The items of an entry, unwrapped: (R or 1) × (A or 1).
std::uint64_t unwrapped_items(const LayoutEntry &e) {
    // Zero in either number counts as 1, so repeat 3 with array 0 gives 3 items. Both factors are
    // widened first so that the product is formed in 64 bits.
    return std::uint64_t(e.repeat == 0 ? 1 : e.repeat) * std::uint64_t(e.array == 0 ? 1 : e.array);
}

}  // namespace

ItemType item_type_of(const LayoutEntry &e) {
    return ItemType{static_cast<std::uint8_t>(e.type), e.fixed, static_cast<std::uint16_t>(e.width)};
}

TemplateScan scan_template(std::string_view t, TemplateEnd end) {
    TemplateScan scan{Template(t), false, 0, {}};
    const TemplateLayout &layout = scan.tmpl.layout();
    if (layout.stop == TemplateStop::End) return scan;
    auto c = static_cast<std::uint8_t>(t[layout.stop_offset]);
    // With FirstZero a zero byte ends the template without a fault, whatever kind of stop the
    // parser gave; with any other end it is reported like other bytes.
    if (c == 0 && end == TemplateEnd::FirstZero) return scan;
    scan.fault = true;
    scan.fault_at = layout.stop_offset;
    scan.fault_reason = layout.stop == TemplateStop::PendingNumber
                            ? "a separator while a repeat or array number is pending"
                            : "bad character " + describe_byte(c);
    return scan;
}

RecordWalk walk_record(const TemplateScan &scan, std::string_view record) {
    RecordWalk walk;
    std::uint32_t pos = 0, number = 0;
    const auto total = static_cast<std::uint32_t>(record.size());
    // Records the damage at the current item and offset. Since `pos` has not yet moved past that
    // item, walk.end is where it starts, and the items before it stay in the walk.
    auto damaged = [&](const ItemType &type, const std::string &detail) {
        walk.damaged = true;
        walk.damage = "item " + std::to_string(number) + " (" + type.text() + ") " + detail;
        walk.end = pos;
        return walk;
    };
    for (const LayoutEntry &e : scan.entries()) {
        if (pos == total) break;  // no bytes left before this entry: the walk ends quietly
        ItemType type = item_type_of(e);
        // Running out of bytes inside an entry is damage, unlike at its start: with two 2-byte
        // items in one entry, a 2-byte record fails at item 2.
        for (int k = 0; k < e.items; ++k) {
            ++number;
            std::uint32_t left = total - pos;
            std::uint32_t size = type.size();
            if (!type.numeric()) {
                // Must come before the length is read: it keeps both bytes inside the record and
                // keeps the unsigned `left - 2` from wrapping.
                if (left < 2)
                    return damaged(type, "needs a 2-byte length word at offset " + std::to_string(pos) + ", " +
                                   std::to_string(left) + " left");
                // The length word is low byte first: bytes 03 00 give 3, so the item takes 5 bytes
                // with its length word. The casts to unsigned stop bytes from 0x80 up from being
                // sign-extended.
                auto length = static_cast<std::uint32_t>(static_cast<std::uint8_t>(record[pos]) |
                                                         static_cast<std::uint8_t>(record[pos + 1]) << 8);
                if (length > left - 2)
                    return damaged(type, "has the length " + std::to_string(length) + " at offset " +
                                   std::to_string(pos) + ", but only " + std::to_string(left - 2) + " bytes follow");
                size = 2 + length;
            } else if (left < size) {
                return damaged(type, "needs " + std::to_string(size) + " bytes at offset " +
                               std::to_string(pos) + ", " + std::to_string(left) + " left");
            }
            walk.items.push_back(RecordItem{number, type, pos, size});
            pos += size;
        }
    }
    walk.end = pos;
    return walk;
}

HostLayout lay_out_host_record(const TemplateScan &scan) {
    constexpr std::uint64_t kMaxBlock = 65534;  // a block holds 65536 bytes, two of them spare
    HostLayout layout;
    std::uint32_t next_item = 1;
    const std::vector<LayoutEntry> &entries = scan.entries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const LayoutEntry &e = entries[i];
        ItemType type = item_type_of(e);
        std::uint64_t items = unwrapped_items(e);
        // Uses the full product, so repeat 300 with array 300 is refused as 90000 items before any
        // of the entry's counts are used.
        if (items > 65535)
            usage_error("entry " + std::to_string(i + 1) + " of the template (" + type.text() + ") describes " +
                        std::to_string(items) + " items; at most 65535");
        // No entry's count wraps here, so the layout's runs are the host record's.
        if (e.offset + e.fields * e.field_size > kMaxBlock)
            usage_error("the template describes a host record of more than 65534 bytes, more than a block of host memory holds");
        HostRun run{type, static_cast<std::uint32_t>(e.offset), static_cast<std::uint32_t>(e.fields),
                    static_cast<std::uint32_t>(e.field_size), static_cast<std::uint32_t>(e.per_field), next_item};
        // Each run starts where the one before ended: runs of 3 and 2 values begin at items 1 and
        // 4 and leave next_item at 6, so the total is 5.
        next_item += run.values();
        layout.runs.push_back(run);
    }
    layout.size = static_cast<std::uint32_t>(scan.tmpl.layout().host_record_size);
    layout.values = next_item - 1;
    return layout;
}

std::optional<ItemType> item_type(const TemplateScan &scan, std::uint32_t number) {
    const TemplateLayout &layout = scan.tmpl.layout();
    // Zero is refused because items count from 1; the upper bound also makes the cast to int below
    // lossless.
    if (number < 1 || number > static_cast<std::uint32_t>(layout.items)) return std::nullopt;
    LayoutItem item = layout.item(static_cast<int>(number));
    return ItemType{static_cast<std::uint8_t>(item.type), item.fixed, static_cast<std::uint16_t>(item.width)};
}

}  // namespace tallow::cli
