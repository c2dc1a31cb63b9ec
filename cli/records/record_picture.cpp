/*
 * Draws a record string as an annotated hex dump. The record is walked with its template, each
 * item found is drawn on one or more lines, and bytes left over follow with "-" for a number. The
 * walk is handed back through the reference parameter, so the caller can check it for damage
 * without walking again.
 */
#include "cli/records/record_picture.h"

#include "cli/escapes.h"
#include "cli/records/item_value.h"

namespace tallow::cli {
namespace {

constexpr std::size_t kBytesPerLine = 8;
// Two hex digits and a space per byte, less the last space: 8 * 3 - 1 = 23 columns.
constexpr std::size_t kBytesWidth = kBytesPerLine * 3 - 1;

std::string padded_left(const std::string &text, std::size_t width) {
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

std::string padded_right(std::string text, std::size_t width) {
    if (text.size() < width) text.append(width - text.size(), ' ');
    return text;
}

// Draws `bytes` from `offset` on, kBytesPerLine to a line; the first line carries the
// item's number, type and value.
void draw(std::string &picture, std::uint32_t offset, std::string_view bytes, const std::string &item,
          const std::string &type, const std::string &value) {
    // Empty bytes still get one line, for the item's text; 10 bytes take two lines, at 0 and 8.
    for (std::size_t at = 0; at == 0 || at < bytes.size(); at += kBytesPerLine) {
        std::string_view line = bytes.substr(at, kBytesPerLine);
        std::string hex;
        for (char c : line) {
            if (!hex.empty()) hex += ' ';
            hex += hex_of(std::string_view(&c, 1));
        }
        std::string row = padded_left(std::to_string(offset + at), 6) + "  " + padded_right(hex, kBytesWidth);
        if (at == 0) row += "  " + padded_left(item, 4) + "  " + padded_right(type, 5) + "  " + value;
        row.erase(row.find_last_not_of(' ') + 1);
        picture += row + '\n';
    }
}

}  // namespace

std::string record_picture(std::string_view tmpl, const TemplateScan &scan, std::string_view record, RecordWalk &walk) {
    walk = walk_record(scan, record);
    std::uint32_t items = scan.record_items();
    std::string picture = "record string: " + std::to_string(record.size()) + (record.size() == 1 ? " byte; template " : " bytes; template ") + quote_bytes(tmpl) +
                          ": " + std::to_string(items) + (items == 1 ? " item\n\n" : " items\n\n");
    picture += "offset  " + padded_right("bytes", kBytesWidth) + "  item  type   value\n";
    for (const RecordItem &item : walk.items) {
        std::string_view bytes = record.substr(item.offset, item.size);
        // The length word of a string is in the dump but not in the value or its byte count.
        std::string_view value = item.type.numeric() ? bytes : bytes.substr(2);
        std::string shown = show_value(item.type, value);
        if (!item.type.numeric()) shown += " (" + std::to_string(value.size()) + (value.size() == 1 ? " byte)" : " bytes)");
        draw(picture, item.offset, bytes, std::to_string(item.number), item.type.text(), shown);
    }
    // A damaged item is not in walk.items, so its bytes begin at walk.end and are drawn here.
    if (walk.end < record.size())
        draw(picture, walk.end, record.substr(walk.end), "-", "", walk.damaged ? "damaged: " + walk.damage : "not described by the template");
    // A walk can end early without damage: with 2 of 3 items read, this names item 3.
    if (!walk.damaged && walk.items.size() < items)
        picture += "the record string ends before item " + std::to_string(walk.items.size() + 1) + "\n";
    return picture;
}

}  // namespace tallow::cli
