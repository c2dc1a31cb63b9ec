// Streams of records as columns, in the C++ interface: unpack_columns walks each record of
// a stream by a plan of the template (the column kernel) into arrays that it grows as it
// goes; pack_columns writes each row of the arrays as pack would, after its length word.
#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>

#include "record/kernels/column_plan.h"
#include "record/kernels/host_record.h"
#include "record/kernels/length_word.h"
#include "record/kernels/pack_host_record.h"
#include "record/kernels/result_codes.h"
#include "platform/huge_pages.h"
#include "tallow11/tallow11.hpp"

namespace tallow {
namespace {

using record::ColumnPlan;
using record::ColumnStep;

// The most bytes a string column may hold: its offsets are 32-bit.
constexpr std::size_t kMaxColumnBytes = static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());

// The template as the whole-record functions read it (cut at its first zero byte);
// RecordError(-1) for one they refuse at intake.
std::string_view whole_template(const Template &tmpl) {
    std::string_view cut;
    if (!record::whole_record_template(tmpl.bytes(), &cut)) throw RecordError(record::kBadTemplate);
    return cut;
}

// The empty columns that a plan's records fill: each column's type from its step.
std::vector<RecordColumn> plan_columns_of(const ColumnPlan &plan) {
    std::vector<RecordColumn> columns(plan.columns);
    for (std::size_t i = 0; i < plan.step_count; ++i) {
        const ColumnStep &s = plan.steps[i];
        for (std::uint32_t k = 0; k < s.count; ++k) {
            RecordColumn &c = columns[s.first_column + k];
            switch (s.kind) {
            case ColumnStep::Numbers:
                c.type = static_cast<char>(s.code);
                break;
            case ColumnStep::Fixed:
                c.type = '$';
                c.fixed = true;
                c.width = s.text_width;
                break;
            default:
                c.type = '$';
                break;
            }
        }
    }
    return columns;
}

// Where unpack_columns writes each column: numbers and fixed texts at record x width in
// one array, slot strings appended to the column's bytes.
struct ColumnTarget {
    std::uint8_t *base = nullptr;  // numbers and fixed texts
    std::size_t width = 0;         // bytes a record: 2, 4, 8, or n of "$*n"
    RecordColumn *column = nullptr;
};

// The sink of the column kernel for one record, `record`, of the stream.
struct ColumnSink {
    ColumnTarget *targets;
    std::size_t record;

    void number(std::uint32_t c, const std::uint8_t *bytes, std::size_t width) noexcept {
        std::uint8_t *to = targets[c].base + record * width;
        switch (width) {
        case 2: std::memcpy(to, bytes, 2); break;
        case 4: std::memcpy(to, bytes, 4); break;
        default: std::memcpy(to, bytes, 8); break;
        }
    }
    void fixed(std::uint32_t c, const std::uint8_t *text, std::size_t length, std::size_t width) noexcept {
        std::uint8_t *to = targets[c].base + record * width;
        std::memcpy(to, text, length);
        std::memset(to + length, ' ', width - length);
    }
    void string(std::uint32_t c, const std::uint8_t *text, std::size_t length) {
        RecordColumn &col = *targets[c].column;
        col.bytes.append(reinterpret_cast<const char *>(text), length);
        if (col.bytes.size() > kMaxColumnBytes)
            throw std::length_error("tallow::unpack_columns: a string column of 2 GiB or more");
        col.offsets[record + 1] = static_cast<std::int32_t>(col.bytes.size());
    }
};

// The array of a column that holds its numbers or fixed texts, as bytes.
std::uint8_t *column_base(RecordColumn &c) noexcept {
    switch (c.type) {
    case '%': return reinterpret_cast<std::uint8_t *>(c.int16s.data());
    case '&': return reinterpret_cast<std::uint8_t *>(c.int32s.data());
    case '!': return reinterpret_cast<std::uint8_t *>(c.floats.data());
    case '#': return reinterpret_cast<std::uint8_t *>(c.doubles.data());
    case '@': return reinterpret_cast<std::uint8_t *>(c.currency.data());
    default: return reinterpret_cast<std::uint8_t *>(c.bytes.data());
    }
}

// Sizes `v` for `n` values, new ones zero; a large array is first given huge pages.
template <class Array>
void grow(Array &v, std::size_t n) {
    constexpr std::size_t size = sizeof(typename Array::value_type);
    if (n > v.capacity() && n * size >= (std::size_t{2} << 20)) {
        v.reserve(n);
        platform::advise_huge_pages(v.data() + v.size(), (n - v.size()) * size);
    }
    v.resize(n);
}

// Sizes every column for `capacity` records (new values zero, new marks 1), the texts of
// fixed strings for `text_capacity`, and points the targets at the arrays again.
void grow_columns(std::vector<RecordColumn> &columns, std::vector<ColumnTarget> &targets, std::size_t capacity,
                  std::size_t text_capacity) {
    for (std::size_t i = 0; i < columns.size(); ++i) {
        RecordColumn &c = columns[i];
        switch (c.type) {
        case '%': grow(c.int16s, capacity); break;
        case '&': grow(c.int32s, capacity); break;
        case '!': grow(c.floats, capacity); break;
        case '#': grow(c.doubles, capacity); break;
        case '@': grow(c.currency, capacity); break;
        default:
            grow(c.offsets, capacity + 1);
            if (c.fixed) {
                if (text_capacity > kMaxColumnBytes / static_cast<std::size_t>(std::max(1, c.width)))
                    throw std::length_error("tallow::unpack_columns: a string column of 2 GiB or more");
                grow(c.bytes, text_capacity * static_cast<std::size_t>(c.width));
            }
            break;
        }
        if (!c.valid.empty()) c.valid.resize(capacity, 1);
        targets[i] = ColumnTarget{column_base(c), c.fixed ? static_cast<std::size_t>(c.width) : 0, &c};
    }
}

// Marks the columns of the steps from `from` on as not reached by record `record`: their
// values stay as the zero-filled arrays hold them, a slot string is empty.
void mark_unreached(const ColumnPlan &plan, std::size_t from, std::size_t record, std::size_t capacity,
                    std::vector<RecordColumn> &columns) {
    for (std::size_t i = from; i < plan.step_count; ++i) {
        const ColumnStep &s = plan.steps[i];
        for (std::uint32_t k = 0; k < s.count; ++k) {
            RecordColumn &c = columns[s.first_column + k];
            if (c.valid.empty()) c.valid.assign(capacity, 1);
            c.valid[record] = 0;
            if (s.kind == ColumnStep::Slots) c.offsets[record + 1] = c.offsets[record];
        }
    }
}

// Cuts every column to `records` values and fills the offsets of fixed strings.
void finish_columns(std::vector<RecordColumn> &columns, std::size_t records) {
    for (RecordColumn &c : columns) {
        switch (c.type) {
        case '%': c.int16s.resize(records); break;
        case '&': c.int32s.resize(records); break;
        case '!': c.floats.resize(records); break;
        case '#': c.doubles.resize(records); break;
        case '@': c.currency.resize(records); break;
        default:
            c.offsets.resize(records + 1);
            if (c.fixed) {
                c.bytes.resize(records * static_cast<std::size_t>(c.width));
                for (std::size_t i = 0; i <= records; ++i) c.offsets[i] = static_cast<std::int32_t>(i * static_cast<std::size_t>(c.width));
            }
            break;
        }
        if (!c.valid.empty()) c.valid.resize(records);
    }
}

// The leading steps of a plan that are numbers inside the host block: a record of at
// least their bytes reaches every one of them, and each of their values lies at a fixed
// offset.
std::size_t leading_numbers(const ColumnPlan &plan) noexcept {
    std::size_t i = 0;
    while (i < plan.step_count && plan.steps[i].kind == ColumnStep::Numbers && plan.steps[i].fit != 0) ++i;
    return i;
}

// Where each value of the leading numbers lies in a record, and where it goes.
struct FlatColumn {
    std::size_t at;        // offset in the record
    std::size_t width;     // 2, 4 or 8
    std::uint8_t *base;    // the column's array
};

// The flat columns of the first `steps` steps (numbers), pointed at the targets' arrays;
// gives their bytes in a record.
std::size_t flat_columns(const ColumnPlan &plan, std::size_t steps, const std::vector<ColumnTarget> &targets,
                         std::vector<FlatColumn> &flat) {
    flat.clear();
    std::size_t at = 0;
    for (std::size_t i = 0; i < steps; ++i) {
        const ColumnStep &s = plan.steps[i];
        for (std::uint32_t k = 0; k < s.count; ++k, at += s.width) flat.push_back({at, s.width, targets[s.first_column + k].base});
    }
    return at;
}

// Copies each value of the leading numbers of a record at `p` into its column, as record `r`.
inline void copy_flat(const std::vector<FlatColumn> &flat, const std::uint8_t *p, std::size_t r) noexcept {
    for (const FlatColumn &c : flat) {
        switch (c.width) {
        case 2: std::memcpy(c.base + r * 2, p + c.at, 2); break;
        case 4: std::memcpy(c.base + r * 4, p + c.at, 4); break;
        default: std::memcpy(c.base + r * 8, p + c.at, 8); break;
        }
    }
}

// Bytes of a record by the plan when it reaches every item and holds no string bytes: a
// first guess at the records in a stream.
std::size_t least_record_size(const ColumnPlan &plan) noexcept {
    std::size_t size = 0;
    for (std::size_t i = 0; i < plan.step_count; ++i) {
        const ColumnStep &s = plan.steps[i];
        size += s.kind == ColumnStep::Numbers ? std::size_t{s.count} * s.width : std::size_t{s.count} * 2;
    }
    return size;
}

// A host record's strings for checking the template: every slot of the zero-filled
// record that pack_columns checks is null, so none is ever asked for.
class NoSlots final : public record::SlotSource {
public:
    bool usable(std::uint32_t) noexcept override { return true; }
    std::string_view string(std::uint32_t, std::uint32_t) noexcept override { return {}; }
};

// RecordError(-1) when pack refuses the template whatever the values: a fault before its
// cut, a host record larger than the largest block, a run that leaves the block.
void check_pack_template(const Template &tmpl, std::string_view cut) {
    const TemplateLayout &layout = tmpl.layout();
    if (layout.stop_offset < cut.size()) throw RecordError(record::kBadTemplate);
    constexpr std::size_t kMaxHostBlock = 65536;
    if (layout.host_record_size > kMaxHostBlock) throw RecordError(record::kBadTemplate);
    std::vector<std::uint8_t> host(std::min(layout.host_record_size + 2, kMaxHostBlock));
    NoSlots slots;
    record::PackPlan plan = record::pack_plan(cut, record::HostArea{host.data(), host.size(), 0}, slots);
    if (plan.result != record::kOk) throw RecordError(plan.result);
}

// The size of a column's array of values, of whichever type it holds.
std::size_t column_size(const RecordColumn &c) noexcept {
    switch (c.type) {
    case '%': return c.int16s.size();
    case '&': return c.int32s.size();
    case '!': return c.floats.size();
    case '#': return c.doubles.size();
    case '@': return c.currency.size();
    default: return c.offsets.empty() ? 0 : c.offsets.size() - 1;
    }
}

// Checks column `k` against its step: its type (RecordError(-2)), its arrays' lengths and
// a string column's offsets (std::invalid_argument).
void check_column(const RecordColumn &c, const ColumnStep &s, std::size_t k, std::size_t records) {
    bool fixed = s.kind == ColumnStep::Fixed;
    if (c.type != static_cast<char>(s.code) || (c.type == '$' && c.fixed != fixed)) throw RecordError(record::kWrongType);
    std::string what = "tallow::pack_columns: column " + std::to_string(k + 1);
    bool strings = c.type == '$';
    if (strings && c.offsets.size() != records + 1)
        throw std::invalid_argument(what + " has " + std::to_string(c.offsets.size()) + " offsets for " +
                                    std::to_string(records) + " records");
    if (!strings && column_size(c) != records)
        throw std::invalid_argument(what + " has " + std::to_string(column_size(c)) + " values for " +
                                    std::to_string(records) + " records");
    if (!c.valid.empty() && c.valid.size() != records)
        throw std::invalid_argument(what + " has " + std::to_string(c.valid.size()) + " marks for " +
                                    std::to_string(records) + " records");
    if (!strings) return;
    if (c.offsets[0] < 0 || static_cast<std::size_t>(c.offsets[records]) > c.bytes.size())
        throw std::invalid_argument(what + ": offsets outside its bytes");
    for (std::size_t i = 0; i < records; ++i)
        if (c.offsets[i + 1] < c.offsets[i]) throw std::invalid_argument(what + ": offsets out of order");
}

// The steps that record `r` reaches by the columns' marks: up to the first step with
// values whose columns are not reached. std::invalid_argument for the items of one entry
// marked differently, or an item reached after one that is not.
std::size_t steps_reached(const ColumnPlan &plan, const std::vector<RecordColumn> &columns, std::size_t r) {
    auto reached = [&](std::uint32_t c) { return columns[c].valid.empty() || columns[c].valid[r] != 0; };
    auto fault = [r](std::uint32_t c, const char *why) {
        return std::invalid_argument("tallow::pack_columns: record " + std::to_string(r + 1) + " reaches column " +
                                     std::to_string(c + 1) + why);
    };
    std::size_t end = plan.step_count;
    for (std::size_t i = 0; i < plan.step_count; ++i) {
        const ColumnStep &s = plan.steps[i];
        if (s.count == 0) continue;
        bool here = reached(s.first_column);
        for (std::uint32_t k = 1; k < s.count; ++k)
            if (reached(s.first_column + k) != here) throw fault(s.first_column + (here ? k : 0), " but not all of its entry");
        if (here && end != plan.step_count) throw fault(s.first_column, " after one that it does not reach");
        if (!here && end == plan.step_count) end = i;
    }
    return end;
}

// Appends value `r` of a numeric column as its bytes.
void append_number(std::string &out, const RecordColumn &c, std::size_t r) {
    auto put = [&out](const auto &x) { out.append(reinterpret_cast<const char *>(&x), sizeof x); };
    switch (c.type) {
    case '%': return put(c.int16s[r]);
    case '&': return put(c.int32s[r]);
    case '!': return put(c.floats[r]);
    case '#': return put(c.doubles[r]);
    default: return put(c.currency[r]);
    }
}

// Appends a string as its length word and bytes.
void append_string(std::string &out, std::string_view text) {
    std::uint8_t word[2];
    record::write_length_word(word, static_cast<std::uint16_t>(text.size()));
    out.append(reinterpret_cast<const char *>(word), 2);
    out.append(text);
}

}  // namespace

RecordError::RecordError(int code, std::size_t offset)
    : std::runtime_error("record at offset " + std::to_string(offset) + ": " + tallow_result_text(code)),
      code_(code),
      offset_(offset) {}

RecordColumns unpack_columns(const Template &tmpl, std::string_view stream) {
    std::string_view cut = whole_template(tmpl);
    ColumnPlan plan;
    record::plan_columns(cut, &plan);

    RecordColumns out;
    out.columns = plan_columns_of(plan);
    std::vector<ColumnTarget> targets(out.columns.size());
    // as many records as whole records of empty strings would make, grown when passed;
    // fixed texts, whose records are often longer, start at a few MiB and grow on their own
    std::size_t capacity = stream.size() / (2 + least_record_size(plan)) + 1;
    std::size_t widest = 1, widths = 1;
    bool texts = false;  // any fixed strings
    for (const RecordColumn &c : out.columns) {
        widest = std::max(widest, static_cast<std::size_t>(c.width));
        widths += static_cast<std::size_t>(c.width);
        texts = texts || c.fixed;
    }
    const std::size_t most_texts = kMaxColumnBytes / widest;  // records that the widest column holds
    std::size_t text_capacity = std::min({capacity, most_texts, std::max<std::size_t>(1, (std::size_t{4} << 20) / widths)});
    if (!texts) text_capacity = std::numeric_limits<std::size_t>::max();
    grow_columns(out.columns, targets, capacity, text_capacity);

    // the leading numbers of a record that holds them all are copied value by value at
    // fixed offsets, and the rest of the record walked by the plan; a shorter record is
    // walked from its start
    const std::size_t lead = leading_numbers(plan);
    std::vector<FlatColumn> flat_targets;
    const std::size_t lead_bytes = flat_columns(plan, lead, targets, flat_targets);

    const auto *bytes = reinterpret_cast<const std::uint8_t *>(stream.data());
    std::size_t at = 0, records = 0;
    while (at < stream.size()) {
        std::size_t left = stream.size() - at;
        if (left < 2) throw RecordError(record::kRecordShort, at);
        std::size_t length = record::read_length_word(bytes + at);
        if (length > left - 2) throw RecordError(record::kRecordShort, at);
        if (records == capacity || records == text_capacity) {
            if (records == capacity) capacity *= 2;
            if (records == text_capacity) {
                if (records == most_texts)
                    throw std::length_error("tallow::unpack_columns: a string column of 2 GiB or more");
                text_capacity = std::min({capacity, most_texts, text_capacity * 2});
            }
            grow_columns(out.columns, targets, capacity, text_capacity);
            flat_columns(plan, lead, targets, flat_targets);
        }
        const std::uint8_t *record = bytes + at + 2;
        std::size_t skip = 0, first = 0;
        if (length >= lead_bytes) {
            copy_flat(flat_targets, record, records);
            if (lead == plan.step_count) {  // a record of numbers alone, whole
                ++records;
                at += 2 + length;
                continue;
            }
            skip = lead_bytes;
            first = lead;
        }
        ColumnSink sink{targets.data(), records};
        record::RecordWalk walk = record::walk_record(plan, record + skip, length - skip, sink, first);
        if (walk.result != record::kOk) throw RecordError(walk.result, at);
        if (walk.reached < plan.step_count) mark_unreached(plan, walk.reached, records, capacity, out.columns);
        ++records;
        at += 2 + length;
    }
    finish_columns(out.columns, records);
    out.records = records;
    return out;
}

std::string pack_columns(const Template &tmpl, const RecordColumns &columns) {
    std::string_view cut = whole_template(tmpl);
    check_pack_template(tmpl, cut);
    ColumnPlan plan;
    record::plan_columns(cut, &plan);
    if (columns.columns.size() != plan.columns)
        throw std::invalid_argument("tallow::pack_columns: the template lays out " + std::to_string(plan.columns) +
                                    " values, " + std::to_string(columns.columns.size()) + " columns given");
    const std::size_t records = columns.records;
    bool marked = false;
    for (std::size_t i = 0; i < plan.step_count; ++i) {
        const ColumnStep &s = plan.steps[i];
        for (std::uint32_t k = 0; k < s.count; ++k) {
            const RecordColumn &c = columns.columns[s.first_column + k];
            check_column(c, s, s.first_column + k, records);
            marked = marked || !c.valid.empty();
        }
    }

    // room for every record whole: the appends below never move the stream
    std::size_t total = records * 2;
    for (const RecordColumn &c : columns.columns) {
        total += c.type == '$' ? records * 2 + static_cast<std::size_t>(c.offsets[records] - c.offsets[0])
                               : records * (c.type == '%' ? 2 : c.type == '&' || c.type == '!' ? 4 : 8);
    }
    std::string out;
    out.reserve(total);
    for (std::size_t r = 0; r < records; ++r) {
        std::size_t start = out.size();
        out.append(2, '\0');
        std::size_t end = marked ? steps_reached(plan, columns.columns, r) : plan.step_count;
        for (std::size_t i = 0; i < end; ++i) {
            const ColumnStep &s = plan.steps[i];
            for (std::uint32_t k = 0; k < s.count; ++k) {
                const RecordColumn &c = columns.columns[s.first_column + k];
                if (s.kind == ColumnStep::Numbers) {
                    append_number(out, c, r);
                    continue;
                }
                std::string_view text(c.bytes.data() + c.offsets[r], static_cast<std::size_t>(c.offsets[r + 1] - c.offsets[r]));
                if (s.kind == ColumnStep::Fixed) {
                    if (text.size() > s.text_width)
                        throw std::invalid_argument("tallow::pack_columns: record " + std::to_string(r + 1) + ", column " +
                                                    std::to_string(s.first_column + k + 1) + ": a string longer than its field of " +
                                                    std::to_string(s.text_width) + " bytes");
                    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
                } else if (text.size() > record::kMaxRecordString) {
                    throw std::length_error("tallow::pack_columns: a string longer than 65535 bytes");
                }
                append_string(out, text);
            }
        }
        std::size_t length = out.size() - start - 2;
        if (length > record::kMaxRecordString)
            throw std::length_error("tallow::pack_columns: record " + std::to_string(r + 1) + " longer than 65535 bytes");
        record::write_length_word(reinterpret_cast<std::uint8_t *>(out.data() + start), static_cast<std::uint16_t>(length));
    }
    return out;
}

}  // namespace tallow
