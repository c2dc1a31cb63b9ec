// Unpacking a record string into a host record: one walk over the template, reading the
// private copy of the record string, ending when the template or the copy's bytes end.
//
// An item that fails does not end its entry: the entry's remaining items are still
// handled, and the walk ends after the entry with the result of the last item that
// failed. Only a failure that leaves the read position out of step with the record
// string (a string that runs past the record, a fixed-length text longer than the bytes
// left or than its field) ends the entry at once, so that no later field of the entry
// receives bytes read from the middle of a string.
#include <algorithm>
#include <cstring>

#include "host/host_strings.h"
#include "record/result_codes.h"
#include "record/template_reader.h"
#include "record/whole_record.h"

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

// A numeric run: copies as many whole items as the record string still holds. 0, -1 when
// the run leaves the block (nothing written), 502 when the record ends inside the run.
std::int16_t fetch_numbers(const HostArea &area, std::size_t *cursor, const Entry &e, Source &src) noexcept {
    std::size_t width = item_size(e.code), run = std::size_t{e.count()} * width;
    if (!area.fits(*cursor, run)) return kBadTemplate;
    std::size_t whole = std::min<std::size_t>(e.count(), src.left / width) * width;
    std::memcpy(area.block + *cursor, src.take(whole), whole);
    *cursor += run;
    return whole < run ? kRecordShort : kOk;
}

// A run of fixed-length fields: each is filled with spaces, then its stored text copied to
// its start. 0, -1 when a field does not end below the block's last byte (that field and
// the rest unchanged), 502 when the length word or the text is missing or the text is
// longer than the field (that field left all spaces, the rest unchanged).
std::int16_t fetch_fixed(const HostArea &area, std::size_t *cursor, const Entry &e, Source &src) noexcept {
    for (std::uint16_t i = 0; i < e.count(); ++i) {
        if (*cursor + e.width >= area.limit()) return kBadTemplate;
        std::uint8_t *field = area.block + *cursor;
        std::memset(field, ' ', e.width);
        if (src.left < 2) return kRecordShort;
        std::uint16_t len = read_length_word(src.take(2));
        if (len > src.left || len > e.width) return kRecordShort;
        std::memcpy(field, src.take(len), len);
        *cursor += e.width;
    }
    return kOk;
}

// Reads one string of the record string into *text and *len. 0, 503 when fewer than 2
// bytes are left for its length word, 504 when its bytes run past the record string.
std::int16_t read_string(Source &src, const std::uint8_t **text, std::uint16_t *len) noexcept {
    if (src.left < 2) return kLengthWordMissing;
    *len = read_length_word(src.take(2));
    if (*len > src.left) return kStringPastEnd;
    *text = src.take(*len);
    return kOk;
}

// A slot that stands for one string. An empty string frees the slot's string and sets the
// slot to null; a non-empty one replaces the slot's string, or goes into a new string
// put into a null slot. 0, -1 (a slot of an unusable handle), -3 (the host failed),
// 503 or 504.
std::int16_t fetch_string(std::uint8_t *slot, Source &src) noexcept {
    HostString h = get_le32(slot);
    const std::uint8_t *text = nullptr;
    std::uint16_t len = 0;
    if (std::int16_t result = read_string(src, &text, &len); result != kOk) return result;
    if (len == 0) {
        if (h == 0) return kOk;
        put_le32(slot, 0);
        if (segment_unusable(h)) return kBadTemplate;
        host_str_free(h);
        return kOk;
    }
    if (h == 0) {
        HostString fresh = host_str_new(text, len);
        if (fresh == 0) return kNoMemory;
        put_le32(slot, fresh);
        return kOk;
    }
    if (segment_unusable(h)) return kBadTemplate;
    return host_str_assign(&h, text, len) == 0 ? kOk : kNoMemory;
}

// A slot that stands for `count` (2 or more) strings, 2 apart from the slot's handle.
// Each string is replaced in place, an empty one by freeing its bytes, and the slot keeps
// its handle, so the strings stay apart. A null slot that receives a non-empty string
// gets a new run of `count` strings first; when that fails, the slot stays null and each
// of its non-empty strings gives -3. Results as fetch_string, the last failure winning;
// 503 and 504 end the slot at once.
std::int16_t fetch_strings(std::uint8_t *slot, std::uint16_t count, Source &src) noexcept {
    HostString first = get_le32(slot);
    bool unusable = first != 0 && segment_unusable(first);
    bool no_run = false;  // a run for this null slot could not be made
    std::int16_t result = kOk;
    for (std::uint32_t k = 0; k < count; ++k) {
        const std::uint8_t *text = nullptr;
        std::uint16_t len = 0;
        if (std::int16_t read = read_string(src, &text, &len); read != kOk) return read;
        if (len != 0 && first == 0 && !no_run) {
            first = host_str_new_run(count);
            no_run = first == 0;
            if (!no_run) put_le32(slot, first);
        }
        if (first == 0) {
            if (len != 0) result = kNoMemory;
            continue;
        }
        if (unusable) {
            result = kBadTemplate;
            continue;
        }
        HostString h = slot_string(first, k);
        if (len == 0) host_str_free(h);
        else if (host_str_assign(&h, text, len) != 0) result = kNoMemory;
    }
    return result;
}

// A run of string slots. 0, -1 when the run leaves the block (nothing touched), or the
// last failure of its slots; 503 and 504 end the run at once.
std::int16_t fetch_slots(const HostArea &area, std::size_t *cursor, const Entry &e, Source &src) noexcept {
    if (!area.fits(*cursor, std::size_t{e.pieces()} * 4)) return kBadTemplate;
    std::int16_t result = kOk;
    for (std::uint16_t i = 0; i < e.pieces(); ++i, *cursor += 4) {
        std::uint8_t *slot = area.block + *cursor;
        std::int16_t r = e.per_piece() == 1 ? fetch_string(slot, src) : fetch_strings(slot, e.per_piece(), src);
        if (r == kLengthWordMissing || r == kStringPastEnd) return r;
        if (r != kOk) result = r;
    }
    return result;
}

}  // namespace

std::int16_t unpack_host_record(platform::MemHandle copy, const std::uint8_t *tmpl, std::size_t len,
                                const HostArea &area) noexcept {
    platform::ScopedLock lock(copy);
    if (!lock) return kNoMemory;
    Source src{lock.data() + 2, read_length_word(lock.data())};

    TemplateReader reader(tmpl, len);
    std::size_t cursor = area.start;
    while (!reader.at_end() && src.left != 0) {
        if (cursor > area.limit()) return kBadTemplate;
        Step step = reader.step();
        if (step == Step::Fault) return kBadTemplate;
        if (step != Step::Entry) continue;
        const Entry &e = reader.entry();
        std::int16_t result = is_numeric(e.code) ? fetch_numbers(area, &cursor, e, src)
                              : e.fixed          ? fetch_fixed(area, &cursor, e, src)
                                                 : fetch_slots(area, &cursor, e, src);
        if (result != kOk) return result;
    }
    return kOk;
}

}  // namespace tallow::record
