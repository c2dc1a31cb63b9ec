#include "record/analyse_template.h"

#include "host/host_strings.h"
#include "platform/format_number.h"
#include "platform/segment_lock.h"
#include "record/template_reader.h"

namespace tallow::record {
namespace {

// What the walk has counted so far, modulo 65536, and the last entry it read.
struct Tally {
    std::uint16_t items = 0;
    std::uint16_t pieces = 0;
    std::uint16_t r = 0;  // the last entry's pieces; 0 before any entry
    std::uint16_t a = 0;  // the last entry's items per piece; 0 before any entry
    Entry last{};         // code 0 before any entry

    void add(const Entry &e) noexcept {
        r = e.pieces();
        a = e.per_piece();
        items = static_cast<std::uint16_t>(items + e.count());
        pieces = static_cast<std::uint16_t>(pieces + r);
        last = e;
    }
};

// True when the walk has read enough to answer, after a character with its digits.
bool can_answer(Query query, const Tally &t, std::uint16_t number, bool at_end) noexcept {
    switch (query) {
    case Query::ItemType: return t.items >= number;
    case Query::PieceItemNo:
    case Query::PieceSize: return t.pieces >= number;
    default: return at_end;
    }
}

// Writes the type text of the last entry, zero-terminated: its code, or "$*" and the
// width read as a signed number for a fixed-length string. Nothing before any entry.
void write_type_text(const Entry &last, char *text) noexcept {
    if (last.code == 0 || text == nullptr) return;
    text[0] = static_cast<char>(last.code);
    if (!last.fixed) {
        text[1] = '\0';
        return;
    }
    text[1] = '*';
    platform::format_decimal(text + 2, kTypeTextSize - 2, static_cast<std::int16_t>(last.width));
}

// The number of the first item of piece p: the last entry's first item, plus its items
// per piece for every piece by which p lies behind the entry's first piece.
std::uint16_t first_item_of_piece(const Tally &t, std::uint16_t p) noexcept {
    std::uint32_t item = t.items - std::uint32_t{t.r} * t.a + 1;
    std::uint32_t piece = static_cast<std::uint16_t>(t.pieces - t.r + 1);
    if (p > piece) item += std::uint32_t{t.a} * (p - piece);
    return static_cast<std::uint16_t>(item);
}

// The answer at a stop of the walk.
std::int16_t answer(Query query, const Tally &t, std::uint16_t number, char *text) noexcept {
    switch (query) {
    case Query::ItemCount: return static_cast<std::int16_t>(t.items);
    case Query::PieceCount: return static_cast<std::int16_t>(t.pieces);
    case Query::ItemType: write_type_text(t.last, text); return 0;
    case Query::PieceItemNo: return static_cast<std::int16_t>(first_item_of_piece(t, number));
    case Query::PieceSize: return static_cast<std::int16_t>(t.a);
    }
    return 0;
}

}  // namespace

std::int16_t analyse_template(HostString tmpl, Query query, const std::int16_t *number, char *text) noexcept {
    platform::SegmentLock segment;
    HostBytes t = host_bytes(tmpl);
    TemplateReader reader(t.data, t.len);
    auto wanted = static_cast<std::uint16_t>(read_int16(number));
    Tally tally;
    for (Step s; (s = reader.step()) != Step::End;) {
        if (s == Step::Entry) tally.add(reader.entry());
        if (s == Step::Fault || can_answer(query, tally, wanted, reader.at_end()))
            return answer(query, tally, wanted, text);
    }
    return 0;
}

}  // namespace tallow::record
