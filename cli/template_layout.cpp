/*
 * Turns the text of a template into entries and works out from them where items lie, both in a
 * packed record string and in a host record with fixed offsets. scan_template runs first; the
 * other functions take its scan and do not look at the fault flag, so a caller must test that
 * before relying on the entries. Items are numbered from 1, running on across entries in template
 * order. A bad template or record is reported in the returned struct, while a host record that is
 * too large goes to usage_error.
 */
#include "cli/template_layout.h"

#include "cli/failure.h"

namespace tallow::cli {
namespace {

bool is_digit(std::uint8_t c) { return c >= '0' && c <= '9'; }

// Reads the run of digits at `pos` as a 16-bit number, modulo 65536; empty gives 0.
std::uint16_t read_number(std::string_view t, std::size_t &pos) {
    std::uint16_t value = 0;
    // The cast wraps at each digit, so "65537" gives 6553 * 10 + 7 = 65537, which becomes 1. On
    // return pos is at the first byte that is not a digit.
    for (; pos < t.size() && is_digit(static_cast<std::uint8_t>(t[pos])); ++pos)
        value = static_cast<std::uint16_t>(value * 10u + static_cast<std::uint8_t>(t[pos]) - '0');
    return value;
}

std::string describe_byte(std::uint8_t c) {
    // A space (0x20) is below the quoted range, as it would be hard to see between quotes; it
    // comes out as byte 0x20.
    if (c >= 0x21 && c < 0x7f) return std::string("'") + static_cast<char>(c) + "'";
    static const char hex[] = "0123456789abcdef";
    return std::string("byte 0x") + hex[c >> 4] + hex[c & 15];
}

}  // namespace

std::uint32_t TemplateScan::record_items() const noexcept {
    std::uint32_t items = 0;
    for (const Entry &e : entries) items += e.record_items();
    return items;
}

TemplateScan scan_template(std::string_view t, TemplateEnd end) {
    TemplateScan scan;
    std::uint16_t repeat = 0, array = 0;
    for (std::size_t pos = 0; pos < t.size();) {
        std::size_t at = pos;
        auto c = static_cast<std::uint8_t>(t[pos++]);
        // With another end mode a zero byte goes on to the default case and is a fault.
        if (c == 0 && end == TemplateEnd::FirstZero) break;
        switch (c) {
        case ' ':
        case ',':
            // Zero means that no number is pending, so "R3,%" is a fault at offset 2 but "R0,%"
            // passes.
            if (repeat != 0 || array != 0) {
                scan.fault = true;
                scan.fault_at = at;
                scan.fault_reason = "a separator while a repeat or array number is pending";
                return scan;
            }
            break;
        case 'R': case 'r': repeat = read_number(t, pos); break;
        case 'A': case 'a': array = read_number(t, pos); break;
        // The number is skipped and a pending repeat or array is left as it was.
        case 'X': case 'x': read_number(t, pos); break;
        case '%': case '&': case '!': case '#': case '@': case '$': {
            Entry e;
            e.type.code = c;
            if (c == '$' && pos < t.size() && t[pos] == '*') {
                ++pos;
                e.type.fixed = true;
                e.type.width = read_number(t, pos);
            }
            e.repeat = repeat;
            e.array = array;
            // Repeat and array apply to one entry; without this reset they would leak into the
            // next.
            repeat = array = 0;
            scan.entries.push_back(e);
            break;
        }
        default:
            scan.fault = true;
            scan.fault_at = at;
            scan.fault_reason = "bad character " + describe_byte(c);
            return scan;
        }
    }
    return scan;
}

RecordWalk walk_record(const TemplateScan &scan, std::string_view record) {
    RecordWalk walk;
    std::uint32_t pos = 0, number = 0;
    const auto total = static_cast<std::uint32_t>(record.size());
    // number already counts the failing item, while pos is still its first byte; the items read
    // before it stay in walk.items.
    auto damaged = [&](const ItemType &type, const std::string &detail) {
        walk.damaged = true;
        walk.damage = "item " + std::to_string(number) + " (" + type.text() + ") " + detail;
        walk.end = pos;
        return walk;
    };
    for (const Entry &e : scan.entries) {
        // Tested between entries only: a record that runs out inside an entry is damaged, not
        // short.
        if (pos == total) break;  // no bytes left before this entry: the walk ends quietly
        for (std::uint32_t k = 0; k < e.record_items(); ++k) {
            ++number;
            std::uint32_t left = total - pos;
            std::uint32_t size = e.type.size();
            if (!e.type.numeric()) {
                if (left < 2)
                    return damaged(e.type, "needs a 2-byte length word at offset " + std::to_string(pos) + ", " +
                                   std::to_string(left) + " left");
                // The length word is stored low byte first: 2c 01 is 300.
                auto length = static_cast<std::uint32_t>(static_cast<std::uint8_t>(record[pos]) |
                                                         static_cast<std::uint8_t>(record[pos + 1]) << 8);
                // The test above ensures left is at least 2, so this subtraction cannot wrap.
                if (length > left - 2)
                    return damaged(e.type, "has the length " + std::to_string(length) + " at offset " +
                                   std::to_string(pos) + ", but only " + std::to_string(left - 2) + " bytes follow");
                size = 2 + length;
            } else if (left < size) {
                return damaged(e.type, "needs " + std::to_string(size) + " bytes at offset " +
                               std::to_string(pos) + ", " + std::to_string(left) + " left");
            }
            walk.items.push_back(RecordItem{number, e.type, pos, size});
            pos += size;
        }
    }
    walk.end = pos;
    return walk;
}

HostLayout lay_out_host_record(const TemplateScan &scan) {
    constexpr std::uint64_t kMaxBlock = 65534;  // a block holds 65536 bytes, two of them spare
    HostLayout layout;
    std::uint64_t offset = 0;
    std::uint32_t next_item = 1;
    for (std::size_t i = 0; i < scan.entries.size(); ++i) {
        const Entry &e = scan.entries[i];
        std::uint64_t items = std::uint64_t{e.pieces()} * e.per_piece();
        if (items > 65535)
            usage_error("entry " + std::to_string(i + 1) + " of the template (" + e.type.text() + ") describes " +
                        std::to_string(items) + " items; at most 65535");
        // A numeric item gets a field of its own. Runs follow each other without padding, so the
        // offset is the sum of the sizes before it.
        HostRun run{e.type, static_cast<std::uint32_t>(offset), static_cast<std::uint32_t>(items), e.type.size(), 1, next_item};
        if (!e.type.numeric()) {
            if (e.type.fixed) {
                run.field_size = e.type.width;
            } else {
                // A string that is not fixed takes one 4-byte field per piece, shared by the items
                // of that piece: three pieces of two items take 12 bytes, not 24.
                run.fields = e.pieces();
                run.field_size = 4;
                run.per_field = e.per_piece();
            }
        }
        offset += std::uint64_t{run.fields} * run.field_size;
        if (offset > kMaxBlock)
            usage_error("the template describes a host record of more than 65534 bytes, more than a block of host memory holds");
        next_item += run.values();
        layout.runs.push_back(run);
    }
    layout.size = static_cast<std::uint32_t>(offset);
    layout.values = next_item - 1;
    return layout;
}

// The pointer leads into scan.entries, so it is good only while the scan lives and its entries are
// unchanged. Number 0 or one past the last item gives null.
const ItemType *item_type(const TemplateScan &scan, std::uint32_t number) {
    std::uint32_t first = 1;
    for (const Entry &e : scan.entries) {
        if (number >= first && number < first + e.record_items()) return &e.type;
        first += e.record_items();
    }
    return nullptr;
}

}  // namespace tallow::cli
