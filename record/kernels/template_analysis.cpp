#include "record/kernels/template_analysis.h"

#include <type_traits>

#include "platform/format_number.h"
#include "record/kernels/template_reader.h"

namespace tallow::record {
namespace {

// What the walk has counted so far, in Count arithmetic, and the last entry it read.
template <class Count>
struct Tally {
    Count items = 0;
    Count pieces = 0;
    Count r = 0;      // the last entry's pieces; 0 before any entry
    Count a = 0;      // the last entry's items per piece; 0 before any entry
    Count added = 0;  // the last entry's items
    Entry last{};     // code 0 before any entry

    void add(const Entry &e) noexcept {
        r = e.pieces();
        a = e.per_piece();
        added = e.count();
        items = static_cast<Count>(items + added);
        pieces = static_cast<Count>(pieces + r);
        last = e;
    }
};

// True when the walk has read enough to answer, after a character with its digits.
template <class Count>
bool can_answer(Query query, const Tally<Count> &t, Count number, bool at_end) noexcept {
    switch (query) {
    case Query::ItemType: return t.items >= number;
    case Query::PieceItemNo:
    case Query::PieceSize: return t.pieces >= number;
    default: return at_end;
    }
}

// Writes the type text of the last entry, zero-terminated: its code, or "$*" and the
// width for a fixed-length string (read as signed when `signed_width`). Nothing before
// any entry.
void write_type_text(const Entry &last, bool signed_width, char *text) noexcept {
    if (last.code == 0 || text == nullptr) return;
    text[0] = static_cast<char>(last.code);
    if (!last.fixed) {
        text[1] = '\0';
        return;
    }
    text[1] = '*';
    int width = signed_width ? static_cast<std::int16_t>(last.width) : last.width;
    platform::format_decimal(text + 2, kTypeTextSize - 2, width);
}

// The number of the first item of piece p: the last entry's first item, plus its items
// per piece for every piece by which p lies behind the entry's first piece.
// Worked in unsigned 64-bit arithmetic, then taken modulo the Count.
template <class Count>
Count first_item_of_piece(const Tally<Count> &t, Count p) noexcept {
    std::uint64_t item = std::uint64_t{t.items} - t.added + 1;
    auto piece = static_cast<Count>(t.pieces - t.r + 1);
    if (p > piece) item += std::uint64_t{t.a} * static_cast<Count>(p - piece);
    return static_cast<Count>(item);
}

// The walk and its answer, in Count arithmetic.
template <class Count>
Count analyse(std::string_view tmpl, Query query, Count wanted, char *text) noexcept {
    constexpr bool narrow = std::is_same_v<Count, std::uint16_t>;
    TemplateReader reader(tmpl);
    Tally<Count> tally;
    for (Step s; (s = reader.step()) != Step::End;) {
        if (s == Step::Entry) tally.add(reader.entry());
        if (s != Step::Fault && !can_answer(query, tally, wanted, reader.at_end())) continue;
        switch (query) {
        case Query::ItemCount: return tally.items;
        case Query::PieceCount: return tally.pieces;
        case Query::ItemType: write_type_text(tally.last, narrow, text); return 0;
        case Query::PieceItemNo: return first_item_of_piece(tally, wanted);
        case Query::PieceSize: return tally.a;
        }
    }
    return 0;
}

}  // namespace

std::int16_t analyse_template(std::string_view tmpl, Query query, std::uint16_t number, char *text) noexcept {
    return static_cast<std::int16_t>(analyse<std::uint16_t>(tmpl, query, number, text));
}

long analyse_template_wide(std::string_view tmpl, Query query, long number, char *text) noexcept {
    return static_cast<long>(analyse<std::uint64_t>(tmpl, query, static_cast<std::uint64_t>(number), text));
}

}  // namespace tallow::record
