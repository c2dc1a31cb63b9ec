// The record part of the C++ interface: templates, their layout, and record strings
// packed, unpacked and edited item by item, over the record kernels. A host record is
// modelled as a zero-filled byte span in the program's memory, so pack and unpack give
// what SS_STOREALL and SS_FETCHALL give for a host record that holds the same values.
#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "record/kernels/host_record.h"
#include "record/kernels/item_walk.h"
#include "record/kernels/pack_host_record.h"
#include "record/kernels/result_codes.h"
#include "record/kernels/template_analysis.h"
#include "record/kernels/template_layout.h"
#include "record/kernels/template_reader.h"
#include "record/kernels/unpack_host_record.h"
#include "record/values_record.h"
#include "tallow11/tallow11.hpp"

namespace tallow {
namespace {

using record::HostArea;
using record::kMaxRecordString;

// The largest block of host memory, and so the largest host record.
constexpr std::size_t kMaxHostBlock = 65536;

void check_length(std::string_view s, const char *what) {
    if (s.size() > kMaxRecordString) throw std::length_error(std::string("tallow: ") + what + " longer than 65535 bytes");
}

// The Value alternative that holds a number of type code `code`; npos for a string code.
std::size_t value_index(char code) noexcept {
    switch (code) {
    case '%': return 0;
    case '&': return 1;
    case '!': return 2;
    case '#': return 3;
    case '@': return 4;
    default: return std::variant_npos;
    }
}

// The bytes of a numeric value as a variable of its type holds them.
void value_bytes(const Value &v, std::uint8_t *out) noexcept {
    std::visit(
        [out](const auto &x) {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, Currency>) std::memcpy(out, &x.ten_thousandths, 8);
            else if constexpr (!std::is_same_v<T, std::string>) std::memcpy(out, &x, sizeof x);
        },
        v);
}

// The numeric value of type code `code` held in the bytes at `in`.
Value number_at(char code, const std::uint8_t *in) noexcept {
    auto get = [in](auto x) {
        std::memcpy(&x, in, sizeof x);
        return x;
    };
    switch (code) {
    case '%': return get(std::int16_t{});
    case '&': return get(std::int32_t{});
    case '!': return get(float{});
    case '#': return get(double{});
    default: return Currency{get(std::int64_t{})};
    }
}

// The template as SS_STOREALL and SS_FETCHALL read it: cut at its first zero byte.
// RecordError(-1) for a template they refuse at intake: empty, or over 255 bytes.
std::string_view whole_template(const Template &tmpl) {
    std::string_view cut;
    if (!record::whole_record_template(tmpl.bytes(), &cut)) throw RecordError(record::kBadTemplate);
    return cut;
}

// The entries of the cut template: the layout's, as far as the cut (the layout stops at
// the zero byte where the cut ends).
std::span<const LayoutEntry> whole_entries(const Template &tmpl, std::string_view cut) {
    const auto &entries = tmpl.layout().entries;
    if (cut.size() == tmpl.bytes().size()) return entries;
    auto end = std::find_if(entries.begin(), entries.end(),
                            [&](const LayoutEntry &e) { return e.template_offset >= cut.size(); });
    return {entries.data(), static_cast<std::size_t>(end - entries.begin())};
}

// The block that models the host record: its size plus 2 bytes (SS_FETCHALL needs a fixed
// string to end below the block's last byte), or the largest host block.
std::size_t host_block_size(std::span<const LayoutEntry> entries) noexcept {
    std::size_t size = 0;
    for (const LayoutEntry &e : entries) size += e.fields * e.field_size;
    return std::min(size + 2, kMaxHostBlock);
}

// The values behind one entry: one per string for a slot, one per field otherwise.
std::size_t entry_values(const LayoutEntry &e) noexcept { return e.fields * static_cast<std::size_t>(e.per_field); }

// The slots of a modelled host record hold 1 + the index of their first string among
// the values; string k of a slot is the value k places further.
class ValueSlots final : public record::SlotSource {
public:
    explicit ValueSlots(const std::vector<Value> &values) noexcept : values_(values) {}
    bool usable(std::uint32_t) noexcept override { return true; }
    std::string_view string(std::uint32_t first, std::uint32_t k) noexcept override {
        return std::get<std::string>(values_[first - 1 + k]);
    }

private:
    const std::vector<Value> &values_;
};

// Collects the strings that an unpack puts into the slots of a modelled host record; a
// slot is given the token of its first string (1 + its index).
class CollectedSlots final : public record::SlotSink {
public:
    void begin(std::uint8_t *slot, std::uint16_t count) noexcept override {
        first_ = strings.size();
        record::put_le32(slot, static_cast<std::uint32_t>(first_ + 1));
        strings.resize(first_ + count);
    }
    std::int16_t put(std::uint32_t k, std::string_view text) noexcept override {
        strings[first_ + k].assign(text);
        return record::kOk;
    }

    std::vector<std::string> strings;

private:
    std::size_t first_ = 0;
};

// Writes `count` numbers of type T from `values` into the fields from `out`, as their
// variables hold them; RecordError(TALLOW_WRONG_TYPE) for a value of another type.
template <class T>
void put_numbers_of(const Value *values, std::size_t count, std::uint8_t *out) {
    for (std::size_t i = 0; i < count; ++i, out += sizeof(T)) {
        const T *x = std::get_if<T>(&values[i]);
        if (x == nullptr) throw RecordError(record::kWrongType);
        std::memcpy(out, x, sizeof(T));
    }
}

// A run of numbers of type code `code` into the host record.
void put_numbers(char code, const Value *values, std::size_t count, std::uint8_t *out) {
    switch (code) {
    case '%': return put_numbers_of<std::int16_t>(values, count, out);
    case '&': return put_numbers_of<std::int32_t>(values, count, out);
    case '!': return put_numbers_of<float>(values, count, out);
    case '#': return put_numbers_of<double>(values, count, out);
    default: return put_numbers_of<Currency>(values, count, out);
    }
}

// The stored bytes of a numeric item, checked against the value's type.
void check_number(char code, const Value &value) {
    if (value.index() != value_index(code)) throw RecordError(record::kWrongType);
}

// RecordError(TALLOW_RECORD_SHORT) naming the limit for a record string longer than the
// item functions read or store into (SS_FETCHITEM and SS_STOREITEM refuse it whole).
void check_item_record(std::string_view record) {
    if (record.size() > record::kMaxItemRecord)
        throw RecordError(record::kRecordShort, "a record string of " + std::to_string(record.size()) +
                                                    " bytes; items are fetched and stored only in record strings of at most " +
                                                    std::to_string(record::kMaxItemRecord));
}

}  // namespace

RecordError::RecordError(int code) : std::runtime_error(tallow_result_text(code)), code_(code) {}

RecordError::RecordError(int code, const std::string &reason)
    : std::runtime_error(std::string(tallow_result_text(code)) + ": " + reason), code_(code) {}

LayoutItem TemplateLayout::item(int number) const {
    auto after = std::upper_bound(entries.begin(), entries.end(), number,
                                  [](int n, const LayoutEntry &e) { return n < e.first_item; });
    if (number < 1 || after == entries.begin()) throw std::out_of_range("tallow: the template has no such item");
    const LayoutEntry &e = *(after - 1);
    auto k = static_cast<std::size_t>(number - e.first_item);
    if (k >= static_cast<std::size_t>(e.items)) throw std::out_of_range("tallow: the template has no such item");
    return record::layout_item(e, k);
}

Template::Template(std::string_view bytes) {
    check_length(bytes, "a template");
    bytes_.assign(bytes);
    record::LayoutReader reader(bytes_);
    for (LayoutEntry e; reader.next(&e);) layout_.entries.push_back(e);
    reader.totals(&layout_);
    steps_ = record::value_steps(bytes_, layout_);
}

int Template::items() const noexcept { return layout_.items; }

int Template::pieces() const noexcept { return layout_.pieces; }

std::string Template::item_type(int item_no) const {
    char text[record::kTypeTextSize] = {};
    record::analyse_template_wide(bytes_, record::Query::ItemType, item_no, text);
    return text;
}

// A piece number below 1 names no piece: the exports' arithmetic for it (-1 giving -1) is
// not an answer a caller can use.
int Template::piece_item_no(int piece_no) const noexcept {
    if (piece_no < 1) return 0;
    return static_cast<int>(record::analyse_template_wide(bytes_, record::Query::PieceItemNo, piece_no, nullptr));
}

int Template::piece_size(int piece_no) const noexcept {
    if (piece_no < 1) return 0;
    return static_cast<int>(record::analyse_template_wide(bytes_, record::Query::PieceSize, piece_no, nullptr));
}

std::string Template::stop_reason() const {
    if (valid()) return "";
    std::string at = "the template stops at byte " + std::to_string(layout_.stop_offset);
    if (layout_.stop == TemplateStop::PendingNumber)
        return at + ": a space or comma after a repeat or array number, before its type code";
    auto c = static_cast<unsigned char>(bytes_[layout_.stop_offset]);
    static const char digits[] = "0123456789abcdef";
    std::string shown = c >= 0x20 && c < 0x7f ? std::string(1, static_cast<char>(c))
                                              : std::string("\\x") + digits[c >> 4] + digits[c & 15];
    return at + ": '" + shown + "' is no part of a template";
}

void pack(const Template &tmpl, const std::vector<Value> &values, std::string &record) {
    if (std::span<const std::uint32_t> steps = TemplateSteps::of(tmpl); !steps.empty()) {
        record::pack_values(steps, values, record);
        return;
    }
    record = pack(tmpl, values);
}

std::string pack(const Template &tmpl, const std::vector<Value> &values) {
    if (std::span<const std::uint32_t> steps = TemplateSteps::of(tmpl); !steps.empty()) {
        std::string record;
        record::pack_values(steps, values, record);
        return record;
    }
    std::string_view cut = whole_template(tmpl);
    if (tmpl.layout().stop_offset < cut.size()) throw RecordError(record::kBadTemplate);
    std::span<const LayoutEntry> entries = whole_entries(tmpl, cut);

    std::size_t wanted = 0, host_size = 0;
    for (const LayoutEntry &e : entries) {
        wanted += entry_values(e);
        host_size += e.fields * e.field_size;
    }
    if (values.size() != wanted)
        throw std::invalid_argument("tallow::pack: the template lays out " + std::to_string(wanted) + " values, " +
                                    std::to_string(values.size()) + " given");
    if (host_size > kMaxHostBlock) throw RecordError(record::kBadTemplate);  // no host block holds the record

    // The host record holding the values: numbers as their variables hold them, fixed
    // strings padded with spaces, slots naming their strings among the values.
    std::vector<std::uint8_t> host(host_block_size(entries));
    std::size_t v = 0;
    for (const LayoutEntry &e : entries) {
        std::uint8_t *field = host.data() + e.offset;
        if (e.type != '$') {
            put_numbers(e.type, values.data() + v, e.fields, field);
            v += e.fields;
            continue;
        }
        for (std::size_t i = 0; i < e.fields; ++i, field += e.field_size) {
            const Value &value = values[v];
            const auto *text = std::get_if<std::string>(&value);
            if (text == nullptr) throw RecordError(record::kWrongType);
            if (e.fixed) {
                if (text->size() > e.field_size)
                    throw std::invalid_argument("tallow::pack: a string longer than its field of " +
                                                std::to_string(e.width) + " bytes");
                std::memset(field, ' ', e.field_size);
                std::memcpy(field, text->data(), text->size());
                ++v;
                continue;
            }
            for (int k = 0; k < e.per_field; ++k) {
                const auto *s = std::get_if<std::string>(&values[v + static_cast<std::size_t>(k)]);
                if (s == nullptr) throw RecordError(record::kWrongType);
                check_length(*s, "a string");
            }
            record::put_le32(field, static_cast<std::uint32_t>(v + 1));
            v += static_cast<std::size_t>(e.per_field);
        }
    }

    HostArea area{host.data(), host.size(), 0};
    ValueSlots slots(values);
    record::PackPlan plan = record::pack_plan(cut, area, slots);
    if (plan.result != record::kOk) throw RecordError(plan.result);
    if (plan.size > kMaxRecordString) throw std::length_error("tallow::pack: a record string longer than 65535 bytes");
    std::string out(plan.size, '\0');
    record::pack_write(plan, area, slots, {reinterpret_cast<std::uint8_t *>(out.data()), out.size()});
    return out;
}

void unpack(const Template &tmpl, std::string_view record, std::vector<Value> &values) {
    values.clear();
    if (std::span<const std::uint32_t> steps = TemplateSteps::of(tmpl); !steps.empty()) {
        // a template read straight into values
        check_length(record, "a record string");
        values.reserve(steps.size());
        std::int16_t result = record::unpack_values(steps, record, values);
        if (result != record::kOk) {
            values.clear();
            throw RecordError(result == record::kRecordShort ? std::int16_t{record::kWrongType} : result);
        }
        return;
    }
    values = unpack(tmpl, record);
}

std::vector<Value> unpack(const Template &tmpl, std::string_view record) {
    std::vector<Value> values;
    if (!TemplateSteps::of(tmpl).empty()) {
        unpack(tmpl, record, values);
        return values;
    }

    // Otherwise through a modelled host record, with the fields the block cannot hold
    // read as zeros.
    std::string_view cut = whole_template(tmpl);
    check_length(record, "a record string");
    std::span<const LayoutEntry> entries = whole_entries(tmpl, cut);
    std::vector<std::uint8_t> host(host_block_size(entries));
    CollectedSlots slots;
    std::int16_t result = record::unpack_host_record(record, cut, HostArea{host.data(), host.size(), 0}, slots);
    if (result != record::kOk) throw RecordError(result == record::kRecordShort ? std::int16_t{record::kWrongType} : result);

    // The host record's fields as values; fields beyond the modelled block were never
    // reached and read as the zero-filled record.
    for (const LayoutEntry &e : entries) {
        for (std::size_t i = 0; i < e.fields; ++i) {
            std::size_t at = e.offset + i * e.field_size;
            bool inside = at <= host.size() && e.field_size <= host.size() - at;
            const std::uint8_t *field = host.data() + (inside ? at : 0);
            if (e.type != '$') {
                std::uint8_t zero[8] = {};
                values.push_back(number_at(e.type, inside ? field : zero));
            } else if (e.fixed) {
                values.emplace_back(inside ? std::string(reinterpret_cast<const char *>(field), e.field_size)
                                           : std::string(e.field_size, '\0'));
            } else {
                std::uint32_t token = inside ? record::get_le32(field) : 0;
                for (int k = 0; k < e.per_field; ++k)
                    values.emplace_back(token == 0 ? std::string()
                                                   : std::move(slots.strings[token - 1 + static_cast<std::size_t>(k)]));
            }
        }
    }
    return values;
}

Value get_item(const Template &tmpl, std::string_view record, int item_no) {
    check_length(record, "a record string");
    check_item_record(record);
    if (record.empty()) throw RecordError(record::kRecordShort);  // no bytes to read
    record::ItemPlace item = record::find_item(tmpl.bytes(), record, item_no);
    if (!item.found) {
        if (item.result != record::kOk) throw RecordError(item.result);
        throw std::out_of_range("tallow::get_item: the record has no item " + std::to_string(item_no));
    }
    const auto *bytes = reinterpret_cast<const std::uint8_t *>(record.data()) + item.at;
    if (record::is_numeric(item.code)) return number_at(static_cast<char>(item.code), bytes);
    return std::string(record.substr(item.at, item.length));
}

std::vector<Value> list_items(const Template &tmpl, std::string_view record) {
    check_length(record, "a record string");
    std::vector<Value> values;
    for (int n = 1; n <= tmpl.items(); ++n) {
        record::ItemPlace item = record::find_item(tmpl.bytes(), record, n, kMaxRecordString);
        if (!item.found) {
            if (item.result != record::kOk) throw RecordError(item.result);
            break;
        }
        const auto *bytes = reinterpret_cast<const std::uint8_t *>(record.data()) + item.at;
        if (record::is_numeric(item.code)) values.push_back(number_at(static_cast<char>(item.code), bytes));
        else values.emplace_back(std::string(record.substr(item.at, item.length)));
    }
    return values;
}

void set_item(const Template &tmpl, std::string &record, int item_no, const Value &value) {
    check_length(record, "a record string");
    check_item_record(record);
    if (const auto *s = std::get_if<std::string>(&value)) check_length(*s, "a string");
    if (record.empty()) {
        std::uint16_t size = 0, items = 0;
        const auto *t = reinterpret_cast<const std::uint8_t *>(tmpl.bytes().data());
        if (record::template_record_size(t, static_cast<std::uint16_t>(tmpl.bytes().size()), &size, &items) != record::kOk)
            throw tmpl.valid() ? RecordError(record::kBadTemplate) : RecordError(record::kBadTemplate, tmpl.stop_reason());
        if (size > record::kMaxItemRecord) throw RecordError(record::kNoMemory);
        record.assign(size, '\0');
    }
    record::ItemPlace item = record::find_item(tmpl.bytes(), record, item_no);
    if (!item.found) {
        if (item.result != record::kOk) throw RecordError(item.result);
        throw std::out_of_range("tallow::set_item: the record has no item " + std::to_string(item_no));
    }
    if (record::is_numeric(item.code)) {
        check_number(static_cast<char>(item.code), value);
        value_bytes(value, reinterpret_cast<std::uint8_t *>(record.data()) + item.at);
        return;
    }
    const auto *text = std::get_if<std::string>(&value);
    if (text == nullptr) throw RecordError(record::kWrongType);
    record::StringStorePlan plan = record::plan_string_store(record.size(), item, text->size());
    if (plan.result != record::kOk) throw RecordError(plan.result);
    if (plan.kind != record::StringStore::Grow) {
        record::write_shrunk_string(record, item, *text);
        record.resize(plan.new_total);
        return;
    }
    std::string grown(plan.new_total, '\0');
    record::write_grown_string(record, item, *text, grown);
    record = std::move(grown);
}

}  // namespace tallow
