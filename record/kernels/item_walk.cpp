/*
 * Finds one item of a record by stepping through template and record side by side, and rewrites a
 * string item at the place found. The walk keeps a byte offset and an item count, both moved past
 * each item or numeric entry that fits. The resulting place feeds plan_string_store, whose kind
 * selects the shrinking or the growing writer. Both writers rely on that place: two bytes of
 * length word lie directly in front of the string.
 */
#include "record/kernels/item_walk.h"

#include <cstring>

#include "record/kernels/length_word.h"
#include "record/kernels/result_codes.h"
#include "record/kernels/template_reader.h"

namespace tallow::record {
namespace {

ItemPlace ended(std::int16_t result) noexcept { return {false, result, 0, 0, 0}; }

ItemPlace reached(std::uint8_t code, std::size_t at, std::size_t length) noexcept {
    return {true, kOk, code, at, length};
}

}  // namespace

ItemPlace find_item(std::string_view tmpl, std::string_view record, long wanted, std::size_t limit) noexcept {
    if (record.size() > limit) return ended(kRecordShort);
    const auto *bytes = reinterpret_cast<const std::uint8_t *>(record.data());
    const auto total = static_cast<long>(record.size());
    TemplateReader reader(tmpl);
    long pos = 0;      // offset of the next unread record byte
    long counter = 0;  // items passed
    while (pos < total) {
        std::uint8_t plain = 0;
        if (reader.take_plain(&plain)) {
            // One item, no entry to fold: the common template of plain type codes.
            ++counter;
            long left = total - pos;
            if (long size = kNumericSizes.size[plain]; size != 0) {
                if (size > left) return ended(kRecordShort);
                if (counter == wanted) return reached(plain, static_cast<std::size_t>(pos), static_cast<std::size_t>(size));
                pos += size;
                continue;
            }
            if (left < 2) return ended(kRecordShort);
            long length = read_length_word(bytes + pos);
            pos += 2;
            // pos is already behind the length word but left was taken before it, hence the 2
            // subtracted here.
            if (length > left - 2) return ended(kRecordShort);
            if (counter == wanted) return reached(plain, static_cast<std::size_t>(pos), static_cast<std::size_t>(length));
            pos += length;
            continue;
        }
        // A fault and the end of the template both leave the loop, so both give kOk with nothing
        // found.
        if (reader.next_entry() != Step::Entry) break;
        const Entry &e = reader.entry();
        // A product that wraps to 0, as for R256A256, makes the entry pass no items and no bytes.
        long count = e.count();
        if (is_numeric(e.code)) {
            // Items of one size: the entry is passed over, or the item found, in one step.
            long size = item_size(e.code);
            long left = total - pos;
            long k = wanted - counter;  // the wanted item's place in this entry
            if (k >= 1 && k <= count) {
                // Only the items up to the wanted one must fit. With wanted 5, counter 3 and R4%,
                // k is 2: 4 bytes are needed and the item starts at pos + 2.
                if (k * size > left) return ended(kRecordShort);
                return reached(e.code, static_cast<std::size_t>(pos + (k - 1) * size), static_cast<std::size_t>(size));
            }
            if (count * size > left) return ended(kRecordShort);
            pos += count * size;
            counter += count;
            continue;
        }
        // Strings vary in length, so each length word must be read to find the next item.
        // Fixed-length strings come here too and are walked by their stored length, not their
        // width.
        for (long i = 0; i < count; ++i) {
            ++counter;
            if (total - pos < 2) return ended(kRecordShort);
            long length = read_length_word(bytes + pos);
            pos += 2;
            if (length > total - pos) return ended(kRecordShort);
            if (counter == wanted) return reached(e.code, static_cast<std::size_t>(pos), static_cast<std::size_t>(length));
            pos += length;
        }
    }
    return ended(kOk);
}

StringStorePlan plan_string_store(std::size_t total, const ItemPlace &item, std::size_t value_len) noexcept {
    std::size_t new_total = total - item.length + value_len;
    if (value_len == item.length) return {kOk, StringStore::InPlace, total};
    if (value_len < item.length) return {kOk, StringStore::Shrink, new_total};
    // Only growth can pass the limit: a total of 32760 with a 5-byte string replaced by 13 bytes
    // gives 32768 and is refused.
    if (new_total > kMaxItemRecord) return {kNoMemory, StringStore::Grow, new_total};
    return {kOk, StringStore::Grow, new_total};
}

void write_shrunk_string(std::span<char> record, const ItemPlace &item, std::string_view value) noexcept {
    auto *at = reinterpret_cast<std::uint8_t *>(record.data()) + item.at;
    std::size_t behind = record.size() - item.at - item.length;
    write_length_word(at - 2, static_cast<std::uint16_t>(value.size()));
    // An empty value may have a null data pointer, which memmove must not get even for zero bytes.
    if (!value.empty()) std::memmove(at, value.data(), value.size());
    // The value is no longer than the old string, so writing it first leaves these bytes intact.
    // Source and target may overlap, which memmove allows.
    if (value.size() != item.length) std::memmove(at + value.size(), at + item.length, behind);
}

// The value is longer than the old string, so never empty, and out must not overlap record because
// memcpy is used.
void write_grown_string(std::string_view record, const ItemPlace &item, std::string_view value,
                        std::span<char> out) noexcept {
    std::size_t front = item.at - 2;
    std::size_t behind = record.size() - item.at - item.length;
    auto *o = reinterpret_cast<std::uint8_t *>(out.data());
    std::memcpy(o, record.data(), front);
    write_length_word(o + front, static_cast<std::uint16_t>(value.size()));
    std::memcpy(o + front + 2, value.data(), value.size());
    std::memcpy(o + front + 2 + value.size(), record.data() + item.at + item.length, behind);
}

}  // namespace tallow::record
