// Drives SS_STOREALL and SS_FETCHALL with arbitrary templates, host records (whose string
// slots hold real handles, null, unusable and stray ones) and record strings, with an
// arranged failure now and then. Checks that nothing outside the template's runs changes,
// that the only new strings are those put into null slots, that no block, lock or string
// is left behind, and that fetching what a store made into a fresh host record gives the
// same numbers, the same strings and the fixed fields padded with spaces again. The C++
// interface gives what the exports give: pack makes the record string SS_STOREALL made from
// the host record's values, and unpack delivers what SS_FETCHALL delivers into a fresh
// host record, or the same result code as RecordError.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/global_memory.h"
#include "platform/segment_lock.h"
#include "record/host_record.h"
#include "record/kernels/template_reader.h"
#include "tallow11/tallow11.h"
#include "tallow11/tallow11.hpp"
#include "tallow11/testing.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/record_values.h"

using namespace tallow::record;

namespace {

using tallow::fuzz::bytes_of_value;
using tallow::fuzz::number_value;
using tallow::fuzz::require;
using tallow::fuzz::text_of;

// One run of the host record as the template lays it out.
struct Run {
    Entry e;
    std::size_t offset;  // in the block
    std::size_t fields;  // numbers, fixed-length fields or slots that lie in the block
    std::size_t width;   // bytes of each
    std::size_t bytes() const { return fields * width; }
    bool slots() const { return e.code == '$' && !e.fixed; }
};

// The runs of a template from `start` in a block of `size` bytes, up to a fault in the
// template or the first run that leaves the block (of which the fields that fit are kept).
std::vector<Run> layout(const std::string &tmpl, std::size_t start, std::size_t size) {
    std::vector<Run> runs;
    TemplateReader reader(reinterpret_cast<const std::uint8_t *>(tmpl.data()), tmpl.size());
    std::size_t cursor = start;
    while (reader.next_entry() == Step::Entry) {
        const Entry &e = reader.entry();
        std::size_t count = e.code == '$' && !e.fixed ? e.pieces() : e.count();
        std::size_t width = is_numeric(e.code) ? item_size(e.code) : e.fixed ? e.width : 4;
        std::size_t fit = width == 0 ? count : std::min(count, (size - cursor) / width);
        if (is_numeric(e.code) && fit < count) fit = 0;  // a numeric run is taken whole or not at all
        runs.push_back({e, cursor, fit, width});
        cursor += fit * width;
        if (fit < count) break;
    }
    return runs;
}

// The runs of a template in a fresh block of `size` bytes, the host record at its start.
std::vector<Run> layout_of_fresh(const std::string &walked, std::size_t size) { return layout(walked, 0, size); }

// An arranged failure of a fuzzer-chosen service and call, or none.
void arrange(FuzzedDataProvider &in) {
    static constexpr TallowFault services[] = {TALLOW_FAULT_MEM_ALLOC, TALLOW_FAULT_MEM_LOCK, TALLOW_FAULT_STR_NEW,
                                               TALLOW_FAULT_STR_ASSIGN};
    auto pick = in.ConsumeIntegral<std::uint8_t>();
    if (pick < 64) tallow_fail_call(services[pick % 4], 1u + in.ConsumeIntegralInRange<unsigned>(0, 7));
}

// The slots of the runs that lie in the block, as (offset, strings per slot).
std::vector<std::pair<std::size_t, std::uint16_t>> slots_of(const std::vector<Run> &runs) {
    std::vector<std::pair<std::size_t, std::uint16_t>> slots;
    for (const Run &r : runs)
        if (r.slots())
            for (std::size_t i = 0; i < r.fields; ++i) slots.emplace_back(r.offset + 4 * i, r.e.per_piece());
    return slots;
}

// Ends the strings that a fetch put into slots that were null before it; returns how many.
std::size_t end_new_strings(const std::uint8_t *block, const std::vector<std::pair<std::size_t, std::uint16_t>> &slots,
                            const std::vector<HostString> &before) {
    std::size_t made = 0;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        HostString now = get_le32(block + slots[i].first);
        if (before[i] != 0) {
            require(now == before[i] || (now == 0 && slots[i].second == 1));  // kept, or nulled when emptied
            continue;
        }
        if (now == 0) continue;
        for (std::uint32_t k = 0; k < slots[i].second; ++k) tallow_str_free(slot_string(now, k));
        made += slots[i].second;
    }
    return made;
}

// The most strings that one input lets a fetch create, so that an input stays quick to
// run and check.
constexpr std::size_t kMaxNewStrings = 256;

// The strings behind the slots; with `only_null`, behind the null slots alone.
std::size_t strings_behind(const std::uint8_t *block, const std::vector<std::pair<std::size_t, std::uint16_t>> &slots,
                           bool only_null) {
    std::size_t total = 0;
    for (const auto &[offset, count] : slots)
        if (!only_null || get_le32(block + offset) == 0) total += count;
    return total;
}

// The strings behind each slot, as a store reads them.
std::vector<std::vector<std::string>> slot_texts(const std::uint8_t *block,
                                                 const std::vector<std::pair<std::size_t, std::uint16_t>> &slots) {
    std::vector<std::vector<std::string>> texts;
    for (const auto &[offset, count] : slots) {
        HostString first = get_le32(block + offset);
        std::vector<std::string> strings(count);
        if (first != 0)
            for (std::uint32_t k = 0; k < count; ++k) strings[k] = text_of(slot_string(first, k));
        texts.push_back(std::move(strings));
    }
    return texts;
}

// Marks the bytes of a run.
void mark(std::vector<bool> &bytes, const Run &r) {
    std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(r.offset),
              bytes.begin() + static_cast<std::ptrdiff_t>(r.offset + r.bytes()), true);
}

// Fetches `record`, made by a store from the host record at `start` in `block`, into a
// zeroed block of the same size and compares the two; `expected` holds the strings that
// the store read.
void check_round_trip(HostString record, HostString tmpl, const std::uint8_t *block, std::size_t size,
                      std::size_t start, const std::vector<Run> &runs,
                      const std::vector<std::vector<std::string>> &expected) {
    // A fetched fixed-length field must end below the block's last byte: the first entry
    // with one that does not is where the fetch fails.
    std::size_t good = runs.size();
    for (std::size_t i = 0; i < runs.size() && good == runs.size(); ++i)
        if (runs[i].e.fixed && runs[i].fields > 0 && runs[i].offset + runs[i].bytes() >= size - 1) good = i;

    auto *fresh = static_cast<std::uint8_t *>(tallow_block_new(size));
    if (fresh == nullptr) return;
    std::size_t strings = tallow_str_count();
    require(SS_FETCHALL(record, tmpl, fresh + start) == (good == runs.size() ? 0 : -1));
    std::size_t after = tallow_str_count();

    std::vector<bool> touched(size, false);
    std::size_t slot = 0, made = 0;
    for (std::size_t i = 0; i < good; ++i) {
        const Run &r = runs[i];
        mark(touched, r);
        if (!r.slots()) {  // numbers byte for byte; fixed fields trimmed and padded again
            require(std::memcmp(fresh + r.offset, block + r.offset, r.bytes()) == 0);
            continue;
        }
        for (std::size_t s = 0; s < r.fields; ++s, ++slot) {
            HostString first = get_le32(fresh + r.offset + 4 * s);
            const std::vector<std::string> &want = expected[slot];
            bool any = std::any_of(want.begin(), want.end(), [](const std::string &t) { return !t.empty(); });
            require((first != 0) == any);
            if (first == 0) continue;
            for (std::uint32_t k = 0; k < want.size(); ++k) require(text_of(slot_string(first, k)) == want[k]);
            for (std::uint32_t k = 0; k < want.size(); ++k) tallow_str_free(slot_string(first, k));
            made += want.size();
        }
    }
    if (good < runs.size()) mark(touched, runs[good]);  // its fields before the failing one
    for (std::size_t b = 0; b < size; ++b) require(touched[b] || fresh[b] == 0);
    require(after == strings + made);  // only the strings put into slots
    require(tallow_str_count() == strings);
    tallow_block_free(fresh);
}

// The strings that the host record's slots may name: a run of eight, ended with the input,
// and the handle of a string that has been ended. The handles just past the run name that
// ended string and then the input's template and record strings, so a slot there (or one
// whose strings reach past the run) has a fetch replace or empty those strings.
struct SlotStrings {
    SlotStrings() {
        HostString h = tallow_str_new("x", 1);
        tallow_str_free(h);
        ended = h;
    }
    ~SlotStrings() {
        for (std::uint32_t k = 0; k < 8; ++k) tallow_str_free(pool + 2 * k);
    }
    SlotStrings(const SlotStrings &) = delete;
    SlotStrings &operator=(const SlotStrings &) = delete;
    HostString pool = tallow_str_run(8);
    HostString ended = 0;
};

// The values of a host record at `block` laid out by `runs` (all inside the block), one
// per item; `texts` holds the strings behind its slots.
std::vector<tallow::Value> values_of(const std::uint8_t *block, const std::vector<Run> &runs,
                                     const std::vector<std::vector<std::string>> &texts) {
    std::vector<tallow::Value> values;
    std::size_t slot = 0;
    for (const Run &r : runs)
        for (std::size_t i = 0; i < r.fields; ++i) {
            const std::uint8_t *field = block + r.offset + i * r.width;
            if (is_numeric(r.e.code)) values.push_back(number_value(r.e.code, field));
            else if (r.e.fixed) values.emplace_back(std::string(reinterpret_cast<const char *>(field), r.width));
            else
                for (const std::string &t : texts[slot++]) values.emplace_back(t);
        }
    return values;
}

// SS_FETCHALL of `source` into a fresh host record beside tallow::unpack of the same bytes:
// the same result code, or the same values. Only for host records of at most 4 KB whose
// slots stand for few strings, so that the strings a fetch makes stay few.
// The record and the template go in as strings of their own: the fetch before may have
// changed the fuzzer's strings through stray handles in its host record.
void compare_unpack(const std::string &bytes, const std::string &whole, const std::string &walked) {
    tallow::Template tmpl(whole);  // its layout stops at the zero byte where `walked` ends
    const tallow::TemplateLayout &layout = tmpl.layout();
    std::size_t size = layout.host_record_size + 2, strings = 0;
    for (const tallow::LayoutEntry &e : layout.entries)
        if (e.type == '$' && !e.fixed) strings += e.fields * static_cast<std::size_t>(e.per_field);
    if (size > 4096 || strings > kMaxNewStrings) return;
    auto *fresh = static_cast<std::uint8_t *>(tallow_block_new(size));
    if (fresh == nullptr) return;
    HostString source = tallow_str_new(bytes.data(), bytes.size()), t = tallow_str_new(whole.data(), whole.size());
    int16_t result = SS_FETCHALL(source, t, fresh);
    tallow_str_free(source);
    tallow_str_free(t);
    std::vector<Run> runs = layout_of_fresh(walked, size);
    auto slots = slots_of(runs);
    std::vector<std::vector<std::string>> texts = slot_texts(fresh, slots);
    std::vector<tallow::Value> want = values_of(fresh, runs, texts);
    for (const auto &[offset, count] : slots)
        if (HostString h = get_le32(fresh + offset); h != 0)
            for (std::uint32_t k = 0; k < count; ++k) tallow_str_free(slot_string(h, k));
    tallow_block_free(fresh);

    try {
        std::vector<tallow::Value> got = tallow::unpack(tmpl, bytes);
        require(result == 0 && got.size() == want.size());
        for (std::size_t i = 0; i < got.size(); ++i) require(bytes_of_value(got[i]) == bytes_of_value(want[i]));
    } catch (const tallow::RecordError &e) {
        require(e.code() == result && result != 0);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    tallow::fuzz::FreshStore fresh;
    FuzzedDataProvider in(data, size);
    std::size_t blocks_before = tallow::platform::global_live_count();

    std::string tmpl = in.ConsumeRandomLengthString(300);
    auto block_size = in.ConsumeIntegralInRange<std::size_t>(1, 2048);
    auto start = in.ConsumeIntegralInRange<std::size_t>(0, block_size - 1);
    auto *block = static_cast<std::uint8_t *>(tallow_block_new(block_size));
    if (block == nullptr) return 0;
    std::vector<std::uint8_t> fill = in.ConsumeBytes<std::uint8_t>(block_size);
    if (!fill.empty()) std::memcpy(block, fill.data(), fill.size());

    // Real strings for the slots: a run of eight, and one that has been ended. Made anew
    // for each input in a fresh store, so that their handles are the same every time.
    SlotStrings strings;
    const HostString pool = strings.pool, ended = strings.ended;
    std::size_t strings_before = tallow_str_count();
    for (std::uint32_t k = 0; k < 8; ++k) {
        std::string text = in.ConsumeRandomLengthString(48);
        tallow_str_assign(pool + 2 * k, text.data(), text.size());
    }

    // The template as the exports take it: up to its first zero byte, 1 to 255 bytes.
    std::string walked = tmpl.substr(0, tmpl.find('\0'));
    bool usable_template = !tmpl.empty() && tmpl.size() <= 255;
    std::vector<Run> runs = layout(usable_template ? walked : std::string(), start, block_size);
    auto slots = slots_of(runs);
    for (const auto &[offset, count] : slots) {
        auto pick = in.ConsumeIntegral<std::uint8_t>();
        HostString h = get_le32(block + offset);  // stray bytes, when nothing else is picked
        if (pick % 16 < 4) h = 0;
        else if (pick % 16 < 12) h = pool + 2u * (pick % 8);
        else if (pick % 16 == 12) h = 0x00000002u;          // a page that never exists
        else if (pick % 16 == 13) h = pool + 2u * (8 + pick % 8);  // past the run
        else if (pick % 16 == 14) h = ended;
        put_le32(block + offset, h);
    }

    HostString t = tallow_str_new(tmpl.data(), tmpl.size());
    HostString record = tallow_str_new("prev", 4);
    bool round_trip = strings_behind(block, slots, false) <= kMaxNewStrings;
    std::vector<std::vector<std::string>> texts;
    if (round_trip) texts = slot_texts(block, slots);
    std::vector<std::uint8_t> before(block, block + block_size);
    arrange(in);
    int16_t stored = SS_STOREALL(block + start, t, record);
    tallow_fail_clear();
    require(std::equal(before.begin(), before.end(), block));  // a store only reads the host record
    require(tallow::platform::segment_lock_depth() == 0);
    require(tallow::platform::global_live_count() == blocks_before);
    require(stored == 0 || stored == -1 || stored == -3);
    if (!usable_template) require(stored == -1);
    bool made_record = text_of(record) != "prev";
    if (stored != 0) require(!made_record);
    if (stored == 0 && made_record && round_trip) {
        check_round_trip(record, t, block, block_size, start, runs, texts);
        // what SS_STOREALL made is what pack makes from the host record's values
        std::vector<tallow::Value> values = values_of(block, runs, texts);
        require(tallow::pack(tallow::Template(tmpl), values) == text_of(record));
    }
    require(tallow_str_count() == strings_before + 2);  // the template and the record
    if (strings_behind(block, slots, true) > kMaxNewStrings) {
        for (HostString h : {t, record}) tallow_str_free(h);
        tallow_block_free(block);
        return 0;
    }

    // Any record string into the host record itself.
    std::vector<HostString> slot_handles;
    for (const auto &slot : slots) slot_handles.push_back(get_le32(block + slot.first));
    arrange(in);
    std::string bytes = in.ConsumeRemainingBytesAsString();
    if (bytes.size() > 65535) bytes.resize(65535);
    HostString source = tallow_str_new(bytes.data(), bytes.size());
    int16_t fetched = SS_FETCHALL(source, t, block + start);
    tallow_fail_clear();
    if (usable_template) compare_unpack(bytes, tmpl, walked);
    require(tallow::platform::segment_lock_depth() == 0);
    require(tallow::platform::global_live_count() == blocks_before);
    require(fetched == 0 || fetched == -1 || fetched == -2 || fetched == -3 || fetched == 503 || fetched == 504);
    std::vector<bool> inside(block_size, false);
    for (const Run &r : runs) mark(inside, r);
    for (std::size_t b = 0; b < block_size; ++b) require(inside[b] || block[b] == before[b]);
    std::size_t after = tallow_str_count();
    std::size_t made = end_new_strings(block, slots, slot_handles);
    require(after == strings_before + 3 + made);  // only the strings put into null slots

    for (HostString h : {t, record, source}) tallow_str_free(h);
    tallow_block_free(block);
    require(tallow_str_count() == strings_before);
    return 0;
}
