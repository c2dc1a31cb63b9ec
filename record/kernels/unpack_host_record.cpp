#include "record/kernels/unpack_host_record.h"

#include <algorithm>
#include <cstring>

#include "record/kernels/length_word.h"
#include "record/kernels/result_codes.h"
#include "record/kernels/template_reader.h"

namespace tallow::record {
namespace {

// The bytes of the record string not yet read.
struct Source {
    const std::uint8_t *at;
    std::size_t left;

    const std::uint8_t *take(std::size_t n) noexcept {
        const std::uint8_t *p = at;
        at += n;
        left -= n;
        return p;
    }
};

// A numeric run: copies as many whole items as the record string still holds. kOk,
// kBadTemplate when the run leaves the block (nothing written), kRecordShort when the
// record ends inside the run.
std::int16_t fetch_numbers(const HostArea &area, std::size_t *cursor, const Entry &e, Source &src) noexcept {
    std::size_t width = item_size(e.code), run = std::size_t{e.count()} * width;
    if (!area.fits(*cursor, run)) return kBadTemplate;
    std::size_t whole = std::min<std::size_t>(e.count(), src.left / width) * width;
    if (whole != 0) std::memcpy(area.block + *cursor, src.take(whole), whole);
    *cursor += run;
    return whole < run ? kRecordShort : kOk;
}

// A run of fixed-length fields: each is filled with spaces, then its stored text copied to
// its start. kOk, kBadTemplate when a field does not end below the block's last byte
// (that field and the rest unchanged), kRecordShort when the length word or the text is
// missing or the text is longer than the field (that field left all spaces, the rest
// unchanged).
std::int16_t fetch_fixed(const HostArea &area, std::size_t *cursor, const Entry &e, Source &src) noexcept {
    for (std::uint16_t i = 0; i < e.count(); ++i) {
        if (*cursor + e.width >= area.limit()) return kBadTemplate;
        std::uint8_t *field = area.block + *cursor;
        std::memset(field, ' ', e.width);
        if (src.left < 2) return kRecordShort;
        std::uint16_t len = read_length_word(src.take(2));
        if (len > src.left || len > e.width) return kRecordShort;
        if (len != 0) std::memcpy(field, src.take(len), len);
        *cursor += e.width;
    }
    return kOk;
}

// A run of string slots, each string read as a length word and its bytes and handed to
// `slots`. kOk, kBadTemplate when the run leaves the block (nothing touched), or the last
// failure of its strings; kLengthWordMissing (fewer than 2 bytes for a length word) and
// kStringPastEnd (a string runs past the record) end the run at once.
std::int16_t fetch_slots(const HostArea &area, std::size_t *cursor, const Entry &e, Source &src,
                         SlotSink &slots) noexcept {
    if (!area.fits(*cursor, std::size_t{e.pieces()} * 4)) return kBadTemplate;
    std::int16_t result = kOk;
    for (std::uint16_t i = 0; i < e.pieces(); ++i, *cursor += 4) {
        slots.begin(area.block + *cursor, e.per_piece());
        for (std::uint32_t k = 0; k < e.per_piece(); ++k) {
            if (src.left < 2) return kLengthWordMissing;
            std::uint16_t len = read_length_word(src.take(2));
            if (len > src.left) return kStringPastEnd;
            const auto *text = reinterpret_cast<const char *>(src.take(len));
            if (std::int16_t r = slots.put(k, {text, len}); r != kOk) result = r;
        }
    }
    return result;
}

}  // namespace

std::int16_t unpack_host_record(std::string_view record, std::string_view tmpl, const HostArea &area,
                                SlotSink &slots) noexcept {
    Source src{reinterpret_cast<const std::uint8_t *>(record.data()), record.size()};
    TemplateReader reader(tmpl);
    std::size_t cursor = area.start;
    while (!reader.at_end() && src.left != 0) {
        if (cursor > area.limit()) return kBadTemplate;
        Step step = reader.step();
        if (step == Step::Fault) return kBadTemplate;
        if (step != Step::Entry) continue;
        const Entry &e = reader.entry();
        std::int16_t result = is_numeric(e.code) ? fetch_numbers(area, &cursor, e, src)
                              : e.fixed          ? fetch_fixed(area, &cursor, e, src)
                                                 : fetch_slots(area, &cursor, e, src, slots);
        if (result != kOk) return result;
    }
    return kOk;
}

}  // namespace tallow::record
