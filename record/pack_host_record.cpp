// Packing a host record into a record string in two passes over the template: the first
// measures the record string and checks every run against the host record's block, the
// second writes it into one buffer of exactly that size.
#include <cstring>
#include <utility>

#include "host/host_strings.h"
#include "record/result_codes.h"
#include "record/template_reader.h"
#include "record/whole_record.h"

namespace tallow::record {
namespace {

// Where the packed bytes go. While measuring (no output) it only counts them; while
// packing it writes them, never past the end of its output.
class Sink {
public:
    Sink() noexcept = default;
    Sink(std::uint8_t *out, std::size_t capacity) noexcept : out_(out), capacity_(capacity) {}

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
bool pack_slots(const HostArea &area, std::size_t *cursor, const Entry &e, Sink &sink) noexcept {
    if (!area.fits(*cursor, std::size_t{e.pieces()} * 4)) return false;
    for (std::uint16_t slot = 0; slot < e.pieces(); ++slot, *cursor += 4) {
        HostString first = get_le32(area.block + *cursor);
        if (first == 0) {
            sink.zeros(std::size_t{2} * e.per_piece());
            continue;
        }
        if (segment_unusable(first)) return false;
        for (std::uint32_t k = 0; k < e.per_piece() && !sink.too_long(); ++k) {
            HostString h = slot_string(first, k);
            std::uint16_t len = host_str_len(h);
            sink.word(len);
            sink.bytes(sink.measuring() ? nullptr : host_str_ptr(h), len);
        }
    }
    return true;
}

// One pass over the template and the host record. 0, or -1 for a fault in the template,
// a cursor past the block's last byte before a template character, or a run that does
// not fit (pack_numbers, pack_fixed, pack_slots).
std::int16_t pack_pass(const HostArea &area, const std::uint8_t *tmpl, std::size_t len, Sink &sink) noexcept {
    TemplateReader reader(tmpl, len);
    std::size_t cursor = area.start;
    while (!reader.at_end()) {
        if (cursor > area.limit()) return kBadTemplate;
        Step step = reader.step();
        if (step == Step::Fault) return kBadTemplate;
        if (step != Step::Entry) continue;
        const Entry &e = reader.entry();
        bool packed = is_numeric(e.code) ? pack_numbers(area, &cursor, e, sink)
                      : e.fixed          ? pack_fixed(area, &cursor, e, sink)
                                         : pack_slots(area, &cursor, e, sink);
        if (!packed) return kBadTemplate;
    }
    return kOk;
}

}  // namespace

std::int16_t pack_host_record(const void *host_record, const std::uint8_t *tmpl, std::size_t len,
                              OwnedBlock *buffer) noexcept {
    HostArea area{};
    if (std::int16_t result = host_record_area(host_record, &area); result != kOk) return result;

    Sink measure;
    if (std::int16_t result = pack_pass(area, tmpl, len, measure); result != kOk) return result;
    if (measure.size() == 0) return kOk;
    if (measure.too_long()) return kNoMemory;  // no host string holds it
    auto size = static_cast<std::size_t>(measure.size());

    OwnedBlock block(platform::global_alloc(platform::kMemMoveable, size + 2));
    if (!block) return kNoMemory;
    {
        platform::ScopedLock lock(block.get());
        if (!lock) return kNoMemory;
        write_length_word(lock.data(), static_cast<std::uint16_t>(size));
        Sink out(lock.data() + 2, size);
        // The host strings cannot change between the passes unless the program breaks the
        // rule of one thread per string; then the record string would not be whole.
        if (pack_pass(area, tmpl, len, out) != kOk || out.size() != size) return kNoMemory;
    }
    *buffer = std::move(block);
    return kOk;
}

}  // namespace tallow::record
