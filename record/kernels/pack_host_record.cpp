#include "record/kernels/pack_host_record.h"

#include <cstring>

#include "record/kernels/length_word.h"
#include "record/kernels/result_codes.h"
#include "record/kernels/template_reader.h"

namespace tallow::record {
namespace {

// Where the packed bytes go. While measuring (no output) it only counts them; while
// packing it writes them, never past the end of its output.
class Sink {
public:
    Sink() noexcept = default;
    explicit Sink(std::span<std::uint8_t> out) noexcept : out_(out.data()), capacity_(out.size()) {}

    bool measuring() const noexcept { return out_ == nullptr; }
    std::uint64_t size() const noexcept { return size_; }
    // More bytes than a record string holds: the rest need not be measured.
    bool too_long() const noexcept { return size_ > kMaxRecordString; }

    void word(std::uint16_t v) noexcept {
        std::uint8_t le[2];
        write_length_word(le, v);
        bytes(le, 2);
    }
    void bytes(const std::uint8_t *p, std::size_t n) noexcept {
        if (!measuring() && n != 0 && fits(n)) std::memcpy(out_ + size_, p, n);
        size_ += n;
    }
    void zeros(std::size_t n) noexcept {
        if (!measuring() && n != 0 && fits(n)) std::memset(out_ + size_, 0, n);
        size_ += n;
    }

private:
    bool fits(std::size_t n) const noexcept { return size_ <= capacity_ && n <= capacity_ - size_; }

    std::uint8_t *out_ = nullptr;
    std::size_t capacity_ = 0;
    std::uint64_t size_ = 0;
};

// A numeric run: its c × w bytes as they stand. False when the run leaves the block.
bool pack_numbers(const HostArea &area, std::size_t *cursor, const Entry &e, Sink &sink) noexcept {
    std::size_t run = std::size_t{e.count()} * item_size(e.code);
    if (!area.fits(*cursor, run)) return false;
    sink.bytes(area.block + *cursor, run);
    *cursor += run;
    return true;
}

// A run of fixed-length fields: each as its length without trailing spaces and that
// text. False when a field leaves the block.
bool pack_fixed(const HostArea &area, std::size_t *cursor, const Entry &e, Sink &sink) noexcept {
    for (std::uint16_t i = 0; i < e.count(); ++i) {
        if (!area.fits(*cursor, e.width)) return false;
        const std::uint8_t *field = area.block + *cursor;
        std::size_t len = e.width;
        while (len > 0 && field[len - 1] == ' ') --len;
        sink.word(static_cast<std::uint16_t>(len));
        sink.bytes(field, len);
        *cursor += e.width;
    }
    return true;
}

// A run of string slots: for each slot its a strings, each as length word and bytes; a
// null slot stands for a empty strings. False when the run leaves the block or a slot
// holds an unusable handle.
bool pack_slots(const HostArea &area, std::size_t *cursor, const Entry &e, SlotSource &slots, Sink &sink) noexcept {
    if (!area.fits(*cursor, std::size_t{e.pieces()} * 4)) return false;
    for (std::uint16_t slot = 0; slot < e.pieces(); ++slot, *cursor += 4) {
        std::uint32_t first = get_le32(area.block + *cursor);
        if (first == 0) {
            sink.zeros(std::size_t{2} * e.per_piece());
            continue;
        }
        if (!slots.usable(first)) return false;
        for (std::uint32_t k = 0; k < e.per_piece() && !sink.too_long(); ++k) {
            std::string_view s = slots.string(first, k);
            sink.word(static_cast<std::uint16_t>(s.size()));
            sink.bytes(reinterpret_cast<const std::uint8_t *>(s.data()), s.size());
        }
    }
    return true;
}

// One pass over the template and the host record. kOk, or kBadTemplate for a fault in
// the template, a cursor past the block's last byte before a template character, or a
// run that does not fit.
std::int16_t pack_pass(std::string_view tmpl, const HostArea &area, SlotSource &slots, Sink &sink) noexcept {
    TemplateReader reader(tmpl);
    std::size_t cursor = area.start;
    while (!reader.at_end()) {
        if (cursor > area.limit()) return kBadTemplate;
        Step step = reader.step();
        if (step == Step::Fault) return kBadTemplate;
        if (step != Step::Entry) continue;
        const Entry &e = reader.entry();
        bool packed = is_numeric(e.code) ? pack_numbers(area, &cursor, e, sink)
                      : e.fixed          ? pack_fixed(area, &cursor, e, sink)
                                         : pack_slots(area, &cursor, e, slots, sink);
        if (!packed) return kBadTemplate;
    }
    return kOk;
}

}  // namespace

PackPlan pack_plan(std::string_view tmpl, const HostArea &area, SlotSource &slots) noexcept {
    Sink measure;
    std::int16_t result = pack_pass(tmpl, area, slots, measure);
    return {result, result == kOk ? static_cast<std::size_t>(measure.size()) : 0};
}

std::size_t pack_write(std::string_view tmpl, const HostArea &area, SlotSource &slots, std::span<std::uint8_t> out) noexcept {
    Sink sink(out);
    if (pack_pass(tmpl, area, slots, sink) != kOk) return out.size() + 1;
    return static_cast<std::size_t>(sink.size());
}

}  // namespace tallow::record
