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

// A numeric run: its bytes as they stand. False when the run leaves the block.
bool pack_numbers(const HostArea &area, std::size_t *cursor, const PackRun &r, Sink &sink) noexcept {
    if (!area.fits(*cursor, r.bytes)) return false;
    sink.bytes(area.block + *cursor, r.bytes);
    *cursor += r.bytes;
    return true;
}

// A run of fixed-length fields: each as its length without trailing spaces and that
// text. False when a field leaves the block.
bool pack_fixed(const HostArea &area, std::size_t *cursor, const PackRun &r, Sink &sink) noexcept {
    for (std::uint16_t i = 0; i < r.count; ++i) {
        if (!area.fits(*cursor, r.width)) return false;
        const std::uint8_t *field = area.block + *cursor;
        std::size_t len = r.width;
        while (len > 0 && field[len - 1] == ' ') --len;
        sink.word(static_cast<std::uint16_t>(len));
        sink.bytes(field, len);
        *cursor += r.width;
    }
    return true;
}

// A run of string slots: for each slot its strings, each as length word and bytes; a
// null slot stands for empty strings. False when the run leaves the block or a slot
// holds an unusable handle.
bool pack_slots(const HostArea &area, std::size_t *cursor, const PackRun &r, SlotSource &slots, Sink &sink) noexcept {
    if (!area.fits(*cursor, std::size_t{r.count} * 4)) return false;
    for (std::uint16_t slot = 0; slot < r.count; ++slot, *cursor += 4) {
        std::uint32_t first = get_le32(area.block + *cursor);
        if (first == 0) {
            sink.zeros(std::size_t{2} * r.per_slot);
            continue;
        }
        if (!slots.usable(first)) return false;
        for (std::uint32_t k = 0; k < r.per_slot && !sink.too_long(); ++k) {
            std::string_view s = slots.string(first, k);
            sink.word(static_cast<std::uint16_t>(s.size()));
            sink.bytes(reinterpret_cast<const std::uint8_t *>(s.data()), s.size());
        }
    }
    return true;
}

// Reads the template into plan->runs. Neighbouring numeric entries that hold bytes become
// one run: the cursor checks between them cannot fail once the whole run fits the block,
// since every cursor inside it lies below its end. kOk, or kBadTemplate for a fault.
std::int16_t read_runs(std::string_view tmpl, PackPlan *plan) noexcept {
    TemplateReader reader(tmpl);
    plan->run_count = 0;
    plan->tail = false;
    bool numbers_open = false;  // the last run is numbers that a next numeric entry joins
    for (Step step; (step = reader.step()) != Step::End;) {
        if (step == Step::Fault) return kBadTemplate;
        if (step != Step::Entry) {
            plan->tail = true;
            continue;
        }
        plan->tail = false;
        const Entry &e = reader.entry();
        std::size_t bytes = is_numeric(e.code) ? std::size_t{e.count()} * item_size(e.code) : 0;
        if (numbers_open && bytes != 0) {
            plan->runs[plan->run_count - 1].bytes += bytes;
            continue;
        }
        if (plan->run_count == kMaxPackRuns) return kBadTemplate;
        PackRun &r = plan->runs[plan->run_count++];
        if (is_numeric(e.code)) {
            r = PackRun{'%', false, 0, 0, 0, bytes};
        } else if (e.fixed) {
            r = PackRun{'$', true, e.width, e.count(), 0, 0};
        } else {
            r = PackRun{'$', false, 0, e.pieces(), e.per_piece(), 0};
        }
        numbers_open = bytes != 0;
    }
    return kOk;
}

// One pass over the runs and the host record. kOk, or kBadTemplate for a cursor past the
// block's last byte before a template character, or a run that does not fit.
std::int16_t pack_pass(const PackPlan &plan, const HostArea &area, SlotSource &slots, Sink &sink) noexcept {
    std::size_t cursor = area.start;
    for (std::size_t i = 0; i < plan.run_count; ++i) {
        const PackRun &r = plan.runs[i];
        if (cursor > area.limit()) return kBadTemplate;
        bool packed = r.code == '%' ? pack_numbers(area, &cursor, r, sink)
                      : r.fixed     ? pack_fixed(area, &cursor, r, sink)
                                    : pack_slots(area, &cursor, r, slots, sink);
        if (!packed) return kBadTemplate;
    }
    if (plan.tail && cursor > area.limit()) return kBadTemplate;
    return kOk;
}

}  // namespace

void pack_read(std::string_view tmpl, PackPlan *plan) noexcept {
    plan->size = 0;
    plan->result = read_runs(tmpl, plan);
}

void pack_measure(PackPlan *plan, const HostArea &area, SlotSource &slots) noexcept {
    plan->size = 0;
    if (plan->result != kOk) return;
    Sink measure;
    plan->result = pack_pass(*plan, area, slots, measure);
    if (plan->result == kOk) plan->size = static_cast<std::size_t>(measure.size());
}

PackPlan pack_plan(std::string_view tmpl, const HostArea &area, SlotSource &slots) noexcept {
    PackPlan plan;
    pack_read(tmpl, &plan);
    pack_measure(&plan, area, slots);
    return plan;
}

std::size_t pack_write(const PackPlan &plan, const HostArea &area, SlotSource &slots, std::span<std::uint8_t> out) noexcept {
    Sink sink(out);
    if (plan.result != kOk || pack_pass(plan, area, slots, sink) != kOk) return out.size() + 1;
    return static_cast<std::size_t>(sink.size());
}

}  // namespace tallow::record
