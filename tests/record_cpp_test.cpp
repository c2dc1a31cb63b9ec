// The record part of the C++ interface: templates and their layout, pack and unpack,
// get_item and set_item, and how export results map to it (true counts where exports
// wrap, RecordError for result codes, std::length_error over 65535 bytes).
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "tallow11/tallow11.hpp"
#include "host_block.h"
#include "support.h"

namespace tallow {
namespace {

using namespace std::string_literals;
using test::le16;
using test::take;
using test::Var;

// Expects `f` to throw RecordError with `code` and the code's meaning as what().
template <class F>
void expect_record_error(F f, int code, const std::string &label) {
    // An exception of another type is not caught here: it leaves the helper and fails the test
    // without the label.
    try {
        f();
        ADD_FAILURE() << label << ": no RecordError(" << code << ")";
    } catch (const RecordError &e) {
        EXPECT_EQ(e.code(), code) << label;
        EXPECT_STREQ(e.what(), tallow_result_text(code)) << label;
    }
}

TEST(RecordCpp, RecordErrorCarriesTheCodeAndItsMeaning) {
    for (int code : {TALLOW_BAD_TEMPLATE, TALLOW_WRONG_TYPE, TALLOW_NO_MEMORY, TALLOW_BAD_HOST_RECORD,
                     TALLOW_RECORD_SHORT, TALLOW_LENGTH_WORD_MISSING, TALLOW_STRING_PAST_END,
                     TALLOW_NO_RECORD_STRING}) {
        RecordError e(code);
        EXPECT_EQ(e.code(), code);
        EXPECT_STREQ(e.what(), tallow_result_text(code));
        // Seen through its base class the error keeps its text, so a handler for
        // std::runtime_error can report it.
        const std::runtime_error &base = e;
        EXPECT_STREQ(base.what(), tallow_result_text(code));
    }
}

// The queries answer as the exports do wherever the exports' 16-bit numbers do not wrap.
TEST(RecordCpp, TemplateQueriesMatchTheExports) {
    const std::string templates[] = {"R3A2%&", "A3$R2%", "", "X9%", "%%Q%", "R2 %", "%\0%"s, "R %, A%", "%R5",
                                     "R256A256%", "R2R5A3A1%", "$*12$*$", "%$*12&", "$", "$*"};
    for (const std::string &t : templates) {
        Template tmpl(t);
        Var h(t);
        EXPECT_EQ(tmpl.items(), SS_ITEMCOUNT(h)) << '"' << t << '"';
        EXPECT_EQ(tmpl.pieces(), SS_PIECECOUNT(h)) << '"' << t << '"';
        for (int16_t n = -1; n <= 8; ++n) {
            EXPECT_EQ(tmpl.item_type(n), take(SS_ITEMTYPE(h, &n))) << '"' << t << "\" item " << n;
            if (n < 1) continue;  // the exports' arithmetic for these names no piece
            EXPECT_EQ(tmpl.piece_item_no(n), SS_PIECEITEMNO(h, &n)) << '"' << t << "\" piece " << n;
            EXPECT_EQ(tmpl.piece_size(n), SS_PIECESIZE(h, &n)) << '"' << t << "\" piece " << n;
        }
    }
}

// A piece number below 1 names no piece: 0, where the exports give arithmetic.
TEST(RecordCpp, PieceNumbersBelowOneNameNoPiece) {
    for (const char *t : {"@5", "%&$", "R3A2%&", "A3$R2%", ""}) {
        const Template tmpl(t);
        for (int n : {0, -1, -109, -32768, INT_MIN}) {
            EXPECT_EQ(tmpl.piece_item_no(n), 0) << '"' << t << "\" piece " << n;
            EXPECT_EQ(tmpl.piece_size(n), 0) << '"' << t << "\" piece " << n;
        }
    }
    EXPECT_EQ(Template("@5").piece_item_no(1), 1);
}

TEST(RecordCpp, TemplateQueriesGiveTrueCountsWhereExportsWrap) {
    struct Case {
        std::string tmpl;
        int items, pieces;
        int16_t export_items;
    };
    // The export's count is the true one read as a signed 16-bit number: 40000 - 65536 = -25536,
    // and 131070 - 131072 = -2. In the second case 65535 * 65535 is already reduced modulo 65536
    // for the entry, which leaves 1 on both sides.
    const Case cases[] = {
        {"R40000%", 40000, 40000, -25536},
        {"R65535A65535%", 1, 65535, 1},         // an entry's own count still wraps
        {"R30000%R30000$", 60000, 60000, -5536},
        {"R65535%R65535%", 131070, 131070, -2},
    };
    for (const Case &c : cases) {
        Template t(c.tmpl);
        EXPECT_EQ(t.items(), c.items) << c.tmpl;
        EXPECT_EQ(t.pieces(), c.pieces) << c.tmpl;
        Var h(c.tmpl);
        EXPECT_EQ(SS_ITEMCOUNT(h), c.export_items) << c.tmpl;
    }
    Template t("R40000%&");
    // Items 1 to 40000 are the run of %, so & is item 40001 and 40002 is past the end, which gives
    // an empty type.
    EXPECT_EQ(t.item_type(40001), "&");
    EXPECT_EQ(t.item_type(40002), "");
    EXPECT_EQ(t.piece_item_no(39999), 39999);
    EXPECT_EQ(t.piece_item_no(40001), 40001);
    EXPECT_EQ(t.piece_size(40001), 1);
    EXPECT_EQ(t.item_type(-1), "");  // never reached, as a negative number is for the exports
    // 70000 - 65536 = 4464.
    EXPECT_EQ(Template("R70000%").items(), 4464);  // a number is read modulo 65536
    // A width past 32767 is its true value; the export writes it read as signed.
    EXPECT_EQ(Template("$*40000").item_type(1), "$*40000");
    Var h("$*40000");
    int16_t one = 1;
    // 40000 read as signed 16-bit is -25536, so the two texts differ for the same template.
    EXPECT_EQ(take(SS_ITEMTYPE(h, &one)), "$*-25536");
}

TEST(RecordCpp, OverlongInputsAreLengthErrors) {
    // The limit applies when the template is built, so the functions below never receive an object
    // with a longer one.
    EXPECT_THROW(Template(std::string(65536, '%')), std::length_error);
    Template big(std::string(65535, '%'));  // the longest template is read whole
    EXPECT_EQ(big.items(), 65535);
    EXPECT_EQ(big.layout().entries.size(), 65535u);
    Template t("$");
    // One byte over the limit. Not const, because set_item takes the record by reference to change
    // it.
    std::string long_record(65536, '\0');
    EXPECT_THROW(unpack(t, long_record), std::length_error);
    EXPECT_THROW(get_item(t, long_record, 1), std::length_error);
    EXPECT_THROW(set_item(t, long_record, 1, Value{std::string("x")}), std::length_error);
    std::string rec = le16(0);
    EXPECT_THROW(set_item(t, rec, 1, Value{std::string(65536, 'x')}), std::length_error);
    // The refused value leaves the record as it was.
    EXPECT_EQ(rec, le16(0));
    EXPECT_THROW(pack(t, {std::string(65536, 'x')}), std::length_error);
    // A result over 65535 bytes: two strings of 40000 bytes (SS_STOREALL gives -3).
    EXPECT_THROW(pack(Template("A2$"), {std::string(40000, 'a'), std::string(40000, 'b')}), std::length_error);
}

TEST(RecordCpp, LayoutGivesEntriesItemsAndHostFields) {
    // Five entries, with spaces and commas merely separating them. R repeats the field, and A puts
    // several items into each one, so R3A2% is 3 pieces of 2 items and 12 bytes.
    Template t("R3A2% &$*5 A2$,R2#");
    const TemplateLayout &l = t.layout();
    ASSERT_EQ(l.entries.size(), 5u);
    EXPECT_EQ(l.items, 6 + 1 + 1 + 2 + 2);
    EXPECT_EQ(l.pieces, 3 + 1 + 1 + 1 + 2);
    // In the host record $*5 takes its full 5 bytes and A2$ a single 4-byte slot, however long its
    // strings are: 41 bytes in all.
    EXPECT_EQ(l.host_record_size, 12u + 4 + 5 + 4 + 16);
    // In the record string each string counts as empty, a 2-byte length word. So $*5 gives 2 and
    // the two strings of A2$ give 4, making 38.
    EXPECT_EQ(l.record_size, 12u + 4 + 2 + 4 + 16);
    EXPECT_EQ(l.stop, TemplateStop::End);
    EXPECT_EQ(l.stop_offset, t.bytes().size());

    const LayoutEntry &slot = l.entries[3];
    EXPECT_EQ(slot.type, '$');
    EXPECT_FALSE(slot.fixed);
    EXPECT_EQ(slot.first_item, 9);
    EXPECT_EQ(slot.items, 2);
    // The fields before it take 12 + 4 + 5 = 21 bytes of the host record.
    EXPECT_EQ(slot.offset, 21u);
    EXPECT_EQ(slot.fields, 1u);
    EXPECT_EQ(slot.field_size, 4u);
    EXPECT_EQ(slot.per_field, 2);
    EXPECT_EQ(slot.template_offset, 11u);  // "A2$" begins at its prefix

    struct ItemCase {
        int number, piece;
        char type;
        bool fixed;
        int width;
        std::size_t offset, size;
        int slot_string;
    };
    // Numbers and pieces count from 1, slot strings from 0. Items 9 and 10 share piece 6 and
    // offset 21, since both strings live in the same slot; slot_string tells them apart.
    const ItemCase items[] = {
        {1, 1, '%', false, 0, 0, 2, 0},   {2, 1, '%', false, 0, 2, 2, 0},  {3, 2, '%', false, 0, 4, 2, 0},
        {6, 3, '%', false, 0, 10, 2, 0},  {7, 4, '&', false, 0, 12, 4, 0}, {8, 5, '$', true, 5, 16, 5, 0},
        {9, 6, '$', false, 0, 21, 4, 0},  {10, 6, '$', false, 0, 21, 4, 1}, {11, 7, '#', false, 0, 25, 8, 0},
        {12, 8, '#', false, 0, 33, 8, 0},
    };
    for (const ItemCase &c : items) {
        LayoutItem it = l.item(c.number);
        EXPECT_EQ(it.number, c.number);
        EXPECT_EQ(it.piece, c.piece) << c.number;
        EXPECT_EQ(it.type, c.type) << c.number;
        EXPECT_EQ(it.fixed, c.fixed) << c.number;
        EXPECT_EQ(it.width, c.width) << c.number;
        EXPECT_EQ(it.offset, c.offset) << c.number;
        EXPECT_EQ(it.size, c.size) << c.number;
        EXPECT_EQ(it.slot_string, c.slot_string) << c.number;
    }
    EXPECT_THROW(l.item(0), std::out_of_range);
    // There are 12 items, so 13 is the first number past the end.
    EXPECT_THROW(l.item(13), std::out_of_range);
    EXPECT_THROW(l.item(-5), std::out_of_range);
}

TEST(RecordCpp, LayoutSaysWhereAndWhyATemplateStops) {
    struct Case {
        std::string tmpl;
        TemplateStop stop;
        std::size_t offset, entries;
    };
    const Case cases[] = {
        {"%&", TemplateStop::End, 2, 2},
        {"%Q%", TemplateStop::BadCharacter, 1, 1},
        {"%\0%"s, TemplateStop::BadCharacter, 1, 1},
        {"R2 %", TemplateStop::PendingNumber, 2, 0},
        {"R2Q%", TemplateStop::BadCharacter, 2, 0},  // a bad character while a number is pending
        {"%A3,%", TemplateStop::PendingNumber, 3, 1},
        {"$ *5", TemplateStop::BadCharacter, 2, 1},
        {"%R5", TemplateStop::End, 3, 1},  // a trailing prefix belongs to no entry
        {"", TemplateStop::End, 0, 0},
    };
    for (const Case &c : cases) {
        const Template t(c.tmpl);
        const TemplateLayout &l = t.layout();
        EXPECT_EQ(t.valid(), c.stop == TemplateStop::End) << '"' << c.tmpl << '"';
        EXPECT_EQ(l.stop, c.stop) << '"' << c.tmpl << '"';
        EXPECT_EQ(l.stop_offset, c.offset) << '"' << c.tmpl << '"';
        EXPECT_EQ(l.entries.size(), c.entries) << '"' << c.tmpl << '"';
    }
    // Totals are true sums, not 16-bit ones.
    const Template wide("R40000#R40000$");
    const TemplateLayout &l = wide.layout();
    EXPECT_EQ(l.record_size, 40000u * 8 + 40000u * 2);
    EXPECT_EQ(l.host_record_size, 40000u * 8 + 40000u * 4);
    EXPECT_EQ(l.item(80000).offset, 320000u + 39999u * 4);
}

TEST(RecordCpp, PackMakesTheRecordStringOfAHostRecord) {
    struct Case {
        std::string tmpl;
        std::vector<Value> values;
        std::string record;
    };
    // The first record is split into two literals because \x00 followed by "AB" would be read as
    // one longer hex escape. Numbers are stored low byte first: Currency{123456} is 0x1E240 and
    // begins 40 E2 01. X12 takes no value and adds no bytes, while R0% takes one value just as %
    // does.
    const Case cases[] = {
        {"%$*5$", {std::int16_t{7}, "AB"s, ""s}, "\x07\x00\x02\x00" "AB\x00\x00"s},
        {"$*5", {"  A  "s}, le16(3) + "  A"},   // trailing spaces go, leading ones stay
        {"$*5", {"     "s}, le16(0)},
        {"A2$", {"x"s, "yz"s}, le16(1) + "x" + le16(2) + "yz"},
        {"&!#@", {std::int32_t{-2}, 1.5f, 2.25, Currency{123456}},
         "\xfe\xff\xff\xff"s + "\x00\x00\xc0\x3f"s + "\x00\x00\x00\x00\x00\x00\x02\x40"s +
             "\x40\xe2\x01\x00\x00\x00\x00\x00"s},
        {"X12 R0%", {std::int16_t{1}}, le16(1)},
        {" ", {}, ""},
        {"R3", {}, ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(pack(Template(c.tmpl), c.values), c.record) << '"' << c.tmpl << '"';
    }
    // The template ends at its first zero byte, as SS_STOREALL reads it.
    EXPECT_EQ(pack(Template("%\0Q"s), {std::int16_t{9}}), le16(9));
}

TEST(RecordCpp, PackAndUnpackErrors) {
    // pack and unpack accept templates of 1 to 255 bytes; the longer limit of the Template class
    // itself does not help here.
    const Template empty(""), long_t(std::string(256, '%')), bad("%Q"), pending("R2 %");
    expect_record_error([&] { pack(empty, {}); }, TALLOW_BAD_TEMPLATE, "pack empty");
    // No values are given although the template asks for 256. The template is judged first, so the
    // error is RecordError and not the std::invalid_argument for a wrong count.
    expect_record_error([&] { pack(long_t, {}); }, TALLOW_BAD_TEMPLATE, "pack 256");
    expect_record_error([&] { pack(bad, {std::int16_t{1}}); }, TALLOW_BAD_TEMPLATE, "pack %Q");
    expect_record_error([&] { pack(pending, {}); }, TALLOW_BAD_TEMPLATE, "pack R2 %");
    expect_record_error([&] { unpack(empty, ""); }, TALLOW_BAD_TEMPLATE, "unpack empty");
    expect_record_error([&] { unpack(long_t, ""); }, TALLOW_BAD_TEMPLATE, "unpack 256");
    EXPECT_EQ(pack(Template(std::string(255, '%')), std::vector<Value>(255, std::int16_t{0})).size(), 510u);
    // A host record larger than any host block cannot be packed.
    expect_record_error([&] { pack(Template("R8193#"), std::vector<Value>(8193, 0.0)); }, TALLOW_BAD_TEMPLATE,
                        "pack 65544 bytes");
    // 8192 numbers just fit the largest host block, but the result of 65536 bytes is one over what
    // a record string may hold, so the error changes kind. One number less gives 65528 bytes and
    // works.
    EXPECT_THROW(pack(Template("R8192#"), std::vector<Value>(8192, 0.0)), std::length_error);  // 65536 bytes
    EXPECT_EQ(pack(Template("R8191#"), std::vector<Value>(8191, 0.0)).size(), 65528u);
    // A run that fills the largest host block leaves no place for a further field, not even
    // one of width 0: the cursor stands past the block's last byte, as in SS_STOREALL.
    std::vector<Value> filled(8193, 0.0);
    // The first 8192 elements serve R8192#, and the last one becomes the empty string for $*0.
    filled.back() = std::string();
    expect_record_error([&] { pack(Template("R8192#$*0"), filled); }, TALLOW_BAD_TEMPLATE, "pack past 65536 bytes");

    // A value's type must match its item exactly: an int32 is not narrowed for %, nor a float
    // widened for #, even where the number would fit.
    expect_record_error([&] { pack(Template("%"), {std::int32_t{1}}); }, TALLOW_WRONG_TYPE, "pack & for %");
    expect_record_error([&] { pack(Template("$"), {std::int16_t{1}}); }, TALLOW_WRONG_TYPE, "pack % for $");
    expect_record_error([&] { pack(Template("A2$"), {"a"s, std::int16_t{1}}); }, TALLOW_WRONG_TYPE,
                        "pack % for the second string of a slot");
    expect_record_error([&] { pack(Template("!"), {"1"s}); }, TALLOW_WRONG_TYPE, "pack $ for !");
    // Every value of a run of numbers is checked, not only the run's first.
    expect_record_error([&] { pack(Template("R2&"), {std::int32_t{1}, std::int16_t{2}}); }, TALLOW_WRONG_TYPE,
                        "pack % for the second &");
    expect_record_error([&] { pack(Template("R2#"), {1.0, 2.0f}); }, TALLOW_WRONG_TYPE, "pack ! for the second #");
    expect_record_error([&] { pack(Template("R2@"), {Currency{1}, 2.0}); }, TALLOW_WRONG_TYPE,
                        "pack # for the second @");
    // Too few values, or a string wider than its fixed field, is a std::invalid_argument: "abc" is
    // refused for width 2 instead of being cut.
    EXPECT_THROW(pack(Template("%%"), {std::int16_t{1}}), std::invalid_argument);
    EXPECT_THROW(pack(Template("A3$"), {""s, ""s}), std::invalid_argument);
    EXPECT_THROW(pack(Template("$*2"), {"abc"s}), std::invalid_argument);

    const Template t("%$*5$");
    // After the two bytes of % a single byte is left, half a length word. For a fixed string that
    // is the wrong type; for the plain $ two checks further down, the same shortage has a code of
    // its own.
    expect_record_error([&] { unpack(t, "\x07\x00\x00"s); }, TALLOW_WRONG_TYPE, "short fixed");
    expect_record_error([&] { unpack(t, le16(7) + le16(6) + "abcdef"); }, TALLOW_WRONG_TYPE, "fixed too long");
    expect_record_error([&] { unpack(t, le16(7) + le16(0) + "x"); }, TALLOW_LENGTH_WORD_MISSING, "503");
    // The last length word promises 3 bytes and 2 remain.
    expect_record_error([&] { unpack(t, le16(7) + le16(0) + le16(3) + "ab"); }, TALLOW_STRING_PAST_END, "504");
    // A run of numbers must be there in full: R2% needs 4 bytes.
    expect_record_error([&] { unpack(Template("R2%"), "abc"); }, TALLOW_WRONG_TYPE, "R2% of 3 bytes");
    // Template bytes met after the record runs out are never examined.
    EXPECT_EQ(unpack(Template("%Q"), le16(5)), std::vector<Value>{std::int16_t{5}});
}

TEST(RecordCpp, UnpackFillsAFreshHostRecord) {
    const Template t("%$*5$A2$");
    std::vector<Value> full = unpack(t, le16(7) + le16(2) + "AB" + le16(3) + "old" + le16(1) + "p" + le16(0));
    // "AB" comes back filled up with spaces to its width of 5.
    EXPECT_EQ(full, (std::vector<Value>{std::int16_t{7}, "AB   "s, "old"s, "p"s, ""s}));
    // What the record does not reach keeps the fresh record's zero bytes and null slots.
    std::vector<Value> part = unpack(t, le16(7));
    // The fixed string is five zero bytes here and not spaces: padding happens when a string is
    // stored, and this field was never reached.
    EXPECT_EQ(part, (std::vector<Value>{std::int16_t{7}, std::string(5, '\0'), ""s, ""s, ""s}));
    EXPECT_EQ(unpack(t, ""), (std::vector<Value>{std::int16_t{0}, std::string(5, '\0'), ""s, ""s, ""s}));
    // Fields laid out beyond the largest host block are never reached and read as zero.
    std::vector<Value> beyond = unpack(Template("R8192#%$*2$"), "");
    // The 8192 numbers fill all 65536 bytes of the host record, and %, $*2 and $ add three more
    // values, 8195 in all.
    ASSERT_EQ(beyond.size(), 8195u);
    EXPECT_EQ(beyond[8191], Value{0.0});
    EXPECT_EQ(beyond[8192], Value{std::int16_t{0}});
    EXPECT_EQ(beyond[8193], Value{std::string(2, '\0')});
    EXPECT_EQ(beyond[8194], Value{""s});
}

// pack and unpack are inverse wherever the values survive the record string (fixed
// strings without trailing spaces).
TEST(RecordCpp, PackUnpackRoundTrips) {
    struct Case {
        std::string tmpl;
        std::vector<Value> values;
    };
    // "ab " fills its width of 3, so the space dropped by pack returns as padding in unpack. The
    // string of 300 bytes needs both bytes of its length word, and the one with a zero byte shows
    // that strings are not cut there.
    const Case cases[] = {
        {"%&!#@", {std::int16_t{-1}, std::int32_t{1 << 30}, -0.5f, 1e300, Currency{-99}}},
        {"R2$*3 A3$", {"ab "s, "xyz"s, ""s, "\0\x01"s, std::string(300, 'q')}},
        {"R2A2$", {"a"s, "b"s, "c"s, "d"s}},
        {"R100&", std::vector<Value>(100, std::int32_t{42})},
    };
    for (const Case &c : cases) {
        Template t(c.tmpl);
        EXPECT_EQ(unpack(t, pack(t, c.values)), c.values) << c.tmpl;
    }
}

TEST(RecordCpp, GetItemFetchesAsTheExportDoes) {
    const Template t("$%");
    const std::string rec = le16(3) + "ABC" + le16(7);
    EXPECT_EQ(get_item(t, rec, 1), Value{"ABC"s});
    EXPECT_EQ(get_item(t, rec, 2), Value{std::int16_t{7}});
    EXPECT_THROW(get_item(t, rec, 3), std::out_of_range);
    EXPECT_THROW(get_item(t, rec, 0), std::out_of_range);
    EXPECT_THROW(get_item(Template("%?%"), le16(1) + le16(2), 2), std::out_of_range);
    EXPECT_THROW(get_item(Template("%%%"), le16(1) + le16(2), 3), std::out_of_range);  // ends between entries
    expect_record_error([] { get_item(Template("R3%"), le16(1) + le16(2), 3); }, TALLOW_RECORD_SHORT, "R3%");
    expect_record_error([&] { get_item(t, le16(9) + "ABC" + le16(7), 2); }, TALLOW_RECORD_SHORT, "length 9");
    expect_record_error([&] { get_item(t, "", 1); }, TALLOW_RECORD_SHORT, "empty record");
    // a record over the item functions' limit says so, whether fetched from or stored into
    for (std::size_t size : {std::size_t{32768}, std::size_t{40004}}) {
        std::string big(size, '\0');
        const std::string limit = "record string too short or damaged: a record string of " + std::to_string(size) +
                                  " bytes; items are fetched and stored only in record strings of at most 32767";
        try {
            get_item(t, big, 1);
            ADD_FAILURE() << "no error";
        } catch (const RecordError &e) {
            EXPECT_EQ(e.code(), TALLOW_RECORD_SHORT);
            EXPECT_EQ(e.what(), limit);
        }
        try {
            set_item(t, big, 2, Value{std::int16_t{1}});
            ADD_FAILURE() << "no error";
        } catch (const RecordError &e) {
            EXPECT_EQ(e.what(), limit);
        }
        EXPECT_EQ(big, std::string(size, '\0'));
    }
    EXPECT_EQ(get_item(t, std::string(32767, '\0'), 1), Value{""s});
    // Item numbers are taken at full width: 65537 is not item 1.
    EXPECT_THROW(get_item(t, rec, 65537), std::out_of_range);
}

TEST(RecordCpp, SetItemStoresAsTheExportDoes) {
    const Template t("$%");
    const std::string rec = le16(3) + "ABC" + le16(7);
    struct Case {
        std::string value, record;
    };
    const Case cases[] = {
        {"XY", le16(2) + "XY" + le16(7)},
        {"WXYZ", le16(4) + "WXYZ" + le16(7)},
        {"PQR", le16(3) + "PQR" + le16(7)},
        {"", le16(0) + le16(7)},
    };
    for (const Case &c : cases) {
        std::string r = rec;
        set_item(t, r, 1, Value{c.value});
        EXPECT_EQ(r, c.record) << c.value;
    }
    std::string r = rec;
    set_item(t, r, 2, Value{std::int16_t{-2}});
    EXPECT_EQ(r, le16(3) + "ABC" + le16(0xFFFE));
    expect_record_error([&] { set_item(t, r, 2, Value{std::int32_t{1}}); }, TALLOW_WRONG_TYPE, "& for %");
    expect_record_error([&] { set_item(t, r, 1, Value{std::int16_t{1}}); }, TALLOW_WRONG_TYPE, "% for $");
    EXPECT_THROW(set_item(t, r, 3, Value{std::int16_t{1}}), std::out_of_range);
    EXPECT_EQ(r, le16(3) + "ABC" + le16(0xFFFE));

    // An empty record is first made the template's empty record.
    std::string fresh;
    set_item(Template("%&$"), fresh, 2, Value{std::int32_t{0x01020304}});
    EXPECT_EQ(fresh, "\0\0\x04\x03\x02\x01\0\0"s);
    std::string untouched;
    expect_record_error([&] { set_item(Template("R2"), untouched, 1, Value{std::int16_t{1}}); }, TALLOW_BAD_TEMPLATE,
                        "R2");
    EXPECT_EQ(untouched, "");
    expect_record_error([&] { set_item(Template("R16384%"), untouched, 1, Value{std::int16_t{1}}); },
                        TALLOW_NO_MEMORY, "empty record of 32768 bytes");
    EXPECT_THROW(set_item(Template("%"), untouched, 0, Value{std::int16_t{1}}), std::out_of_range);
    EXPECT_EQ(untouched, le16(0));  // the empty record stays, as the export leaves it

    // A record of 32768 bytes is never read (see GetItemFetchesAsTheExportDoes); a store never makes one.
    std::string edge = le16(32763) + std::string(32763, 'a') + le16(0);  // 32767 bytes
    expect_record_error([&] { set_item(t, edge, 1, Value{std::string(32764, 'b')}); }, TALLOW_NO_MEMORY, "grow");
    EXPECT_EQ(edge.size(), 32767u);
}

// get_item and set_item give what SS_FETCHITEM and SS_STOREITEM give for the same bytes.
TEST(RecordCpp, ItemFunctionsMatchTheExports) {
    const Template t("%&$*3A2$!");
    // Both records start empty, so the first store on each side also has to make the template's
    // empty record, and the two must agree on it.
    std::string cpp;
    Var host;
    const std::vector<Value> values = {std::int16_t{3}, std::int32_t{-7}, "abc"s, "x"s, "yz"s, 2.5f};
    for (int n = 1; n <= 6; ++n) {
        set_item(t, cpp, n, values[static_cast<std::size_t>(n - 1)]);
        int16_t no = static_cast<int16_t>(n);
        Var tmpl(t.bytes());
        // The export takes a string as a handle with 0 for the type code. A number goes in as the
        // address of its raw bytes, with the item's type as a string.
        if (const auto *s = std::get_if<std::string>(&values[static_cast<std::size_t>(n - 1)])) {
            Var v(*s);
            ASSERT_EQ(SS_STOREITEM(host, tmpl, &no, 0, v.h()), 0);
        } else {
            // Eight bytes hold the widest numbers, # and @.
            unsigned char bytes[8] = {};
            std::visit(
                [&](const auto &x) {
                    // The visitor is compiled for every type a Value can hold. The constexpr test
                    // drops the copy for std::string, whose object bytes are not its text.
                    if constexpr (!std::is_same_v<std::decay_t<decltype(x)>, std::string>) std::memcpy(bytes, &x, sizeof x);
                },
                values[static_cast<std::size_t>(n - 1)]);
            Var code(t.item_type(n));
            ASSERT_EQ(SS_STOREITEM(host, tmpl, &no, code, reinterpret_cast<HostValue>(bytes)), 0);
        }
        // Compared after each store, so a difference is reported at the item that caused it and
        // not at the end.
        EXPECT_EQ(cpp, host.text()) << "after item " << n;
    }
    // Read back after all stores, which shows that the later ones moved or overwrote none of the
    // earlier items. "abc" fills its width of 3 and so returns without padding.
    for (int n = 1; n <= 6; ++n) EXPECT_EQ(get_item(t, cpp, n), values[static_cast<std::size_t>(n - 1)]) << n;
}

}  // namespace
}  // namespace tallow
