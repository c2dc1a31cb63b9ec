// Character sets: char_set_pos and its table, US_STRIPOUT, US_LEAVEONLY, US_TRANSLATE.
#include <string>
#include <vector>

#include "strutil/kernels/char_set.h"
#include "support.h"

namespace tallow {
namespace {

using strutil::char_set_pos;
using strutil::char_set_positions;
using strutil::CharSetPositions;
using strutil::kCharSetTableLookups;
using test::take;
using test::Var;
using namespace std::string_literals;

using StrutilFilter = test::LeakCheck;

const std::uint8_t *bytes(const std::string &s) { return reinterpret_cast<const std::uint8_t *>(s.data()); }

std::uint16_t pos_in(std::uint16_t ch, const std::string &set) {
    return char_set_pos(ch, static_cast<std::uint16_t>(set.size()), bytes(set));
}

std::string repeat(const std::string &s, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) out += s;
    return out;
}

// Lengths at which a text is looked up byte by byte, by a table, and at the limit.
// Filtering and translation work byte by byte, so a text repeated k times gives its
// result repeated k times.
std::vector<std::size_t> repeat_counts(const std::string &text) {
    if (text.empty()) return {1};
    std::size_t table = (kCharSetTableLookups + text.size() - 1) / text.size();
    return {1, table, 65535 / text.size()};
}

std::string every_byte() {
    std::string all(256, '\0');
    for (int i = 0; i < 256; ++i) all[static_cast<std::size_t>(i)] = static_cast<char>(i);
    return all;
}

std::string every_byte_reversed() {
    std::string all = every_byte();
    return {all.rbegin(), all.rend()};
}

TEST(CharSetPos, FirstMemberEqualToTheLowByte) {
    struct Case {
        std::uint16_t ch;
        std::string set;
        std::uint16_t pos;
    } cases[] = {
        {'a', "abc", 1},     {'c', "abc", 3},        {'d', "abc", 0},     {'a', "", 0},
        {'A', "abc", 0},     {'a', "bab", 2},        {'b', "bab", 1},     {0, "x\0y"s, 2},
        {0, "xy", 0},        {0xFF, "\x80\xff"s, 2}, {0x161, "abc", 1},   {0xFF00, "\0"s, 1},
        {0x80, "\xff", 0},
    };
    for (const Case &c : cases) EXPECT_EQ(pos_in(c.ch, c.set), c.pos) << c.set << " / " << c.ch;
    EXPECT_EQ(char_set_pos('c', 2, bytes("abc")), 0) << "only `count` members are looked at";
    EXPECT_EQ(char_set_pos('a', 0, nullptr), 0);
}

// The table of positions that long inputs read gives char_set_pos's answer for every
// byte value, the first occurrence among repeated members included.
TEST(CharSetPos, TableAgreesForEveryByte) {
    std::string reversed = every_byte_reversed();
    std::string long_set = repeat("xyz", 300) + every_byte() + "\0\0"s + every_byte();
    const std::string sets[] = {"", "a", "aab", "ba\0a"s, every_byte(), reversed, long_set, std::string(65535, '\xee')};
    for (const std::string &set : sets) {
        CharSetPositions table;
        char_set_positions(table, static_cast<std::uint16_t>(set.size()), bytes(set));
        for (std::uint16_t c = 0; c < 256; ++c) EXPECT_EQ(table[c], pos_in(c, set)) << set.size() << " / " << c;
    }
}

TEST_F(StrutilFilter, StripOutAndLeaveOnly) {
    struct Case {
        std::string text, set, stripped, kept;
    } cases[] = {
        {"a-b-c", "-", "abc", "--"},
        {"x1y22z", "12", "xyz", "122"},
        {"x1y22z", "2121", "xyz", "122"},
        {"abc", "", "abc", ""},
        {"Aa", "a", "A", "a"},
        {"abc", "cba", "", "abc"},
        {"a\0b\0"s, "\0"s, "ab", "\0\0"s},
        {"\x80\x7f\xff", "\xff\x80", "\x7f", "\x80\xff"},
        {"a\tb c", " ", "a\tbc", " "},
        {"", "abc", "", ""},
    };
    for (const Case &c : cases) {
        Var set(c.set);
        for (std::size_t k : repeat_counts(c.text)) {
            Var s(repeat(c.text, k));
            HostString stripped = US_STRIPOUT(s, set), kept = US_LEAVEONLY(s, set);
            if (c.stripped.empty()) {
                EXPECT_EQ(stripped, 0u) << c.text << " x" << k;
            }
            if (c.kept.empty()) {
                EXPECT_EQ(kept, 0u) << c.text << " x" << k;
            }
            EXPECT_EQ(take(stripped), repeat(c.stripped, k)) << c.text << " / " << c.set << " x" << k;
            EXPECT_EQ(take(kept), repeat(c.kept, k)) << c.text << " / " << c.set << " x" << k;
        }
    }
}

TEST_F(StrutilFilter, FilterNullHandlesActAsEmptyStrings) {
    Var s("abc"), set("b");
    EXPECT_EQ(US_STRIPOUT(0, set), 0u);
    EXPECT_EQ(US_LEAVEONLY(0, set), 0u);
    EXPECT_EQ(take(US_STRIPOUT(s, 0)), "abc");
    EXPECT_EQ(US_LEAVEONLY(s, 0), 0u);
    EXPECT_EQ(US_STRIPOUT(0, 0), 0u);
}

// The bytes are gathered in a first temporary and copied into a second on every call,
// even when nothing was removed; the first is ended whichever fails.
TEST_F(StrutilFilter, FilterFailsCleanlyOnEitherTemporary) {
    const std::string texts[] = {"a-b", "ab", repeat("a-b", 1000)};
    Var dash("-");
    for (const std::string &text : texts) {
        Var s(text);
        for (unsigned nth : {1u, 2u}) {
            tallow_fail_call(TALLOW_FAULT_STR_TEMP, nth);
            EXPECT_EQ(US_STRIPOUT(s, dash), 0u) << text << " #" << nth;
            tallow_fail_call(TALLOW_FAULT_STR_TEMP, nth);
            EXPECT_EQ(US_LEAVEONLY(s, dash), 0u) << text << " #" << nth;
        }
        tallow_fail_call(TALLOW_FAULT_STR_TEMP, 3);
        EXPECT_FALSE(take(US_STRIPOUT(s, dash)).empty());
        tallow_fail_clear();
    }
}

TEST_F(StrutilFilter, Translate) {
    struct Case {
        std::string text, from, to, translated;
    } cases[] = {
        {"abcabc", "abc", "xyz", "xyzxyz"},
        {"ab", "ab", "ba", "ba"},
        {"ab", "ab", "bc", "bc"},
        {"a", "aa", "xy", "x"},
        {"abc", "", "", "abc"},
        {"Hello", "lo", "LO", "HeLLO"},
        {"a\0b"s, "\0"s, "_", "a_b"},
        {"\x80\xff\x00"s, "\xff\x80\x00"s, "\x80\xff\x01"s, "\xff\x80\x01"s},
        {"abc", "cbac", "123x", "321"},
        {"", "a", "b", ""},
    };
    for (const Case &c : cases) {
        Var from(c.from), to(c.to);
        for (std::size_t k : repeat_counts(c.text)) {
            Var s(repeat(c.text, k));
            EXPECT_EQ(take(US_TRANSLATE(s, from, to)), repeat(c.translated, k)) << c.text << " x" << k;
        }
    }
    Var all(every_byte()), reversed(every_byte_reversed());
    EXPECT_EQ(take(US_TRANSLATE(all, all, reversed)), reversed.text());
}

TEST_F(StrutilFilter, TranslateSetsOfDifferentLengthsMakeNothing) {
    Var abc("abc"), xy("xy"), text("abcabc");
    EXPECT_EQ(US_TRANSLATE(text, abc, xy), 0u);
    EXPECT_EQ(US_TRANSLATE(0, abc, xy), 0u);
    EXPECT_EQ(US_TRANSLATE(text, 0, xy), 0u);
    // An arranged failure of the next temporary is still pending afterwards.
    tallow_fail_call(TALLOW_FAULT_STR_TEMP, 1);
    EXPECT_EQ(US_TRANSLATE(text, abc, xy), 0u);
    EXPECT_EQ(US_REVERSE(text), 0u);
    EXPECT_EQ(take(US_TRANSLATE(text, 0, 0)), "abcabc");
    EXPECT_EQ(US_TRANSLATE(0, 0, 0), 0u);
}

// The set lengths are compared before the temporary is made. A from-set handle that
// named no string then, and that the temporary takes, still holds no member: the sets
// stay of the length compared, and the text is copied.
TEST_F(StrutilFilter, TranslateSetsKeepTheLengthsCompared) {
    const std::string texts[] = {"a\0b"s, repeat("\0"s, 40)};
    for (const std::string &text : texts) {
        for (bool from_is_next : {true, false}) {
            Var s(text), probe("p");
            HostString next = probe.h() + 2;  // the handle the store issues next
            HostString from = from_is_next ? next : 0, to = from_is_next ? 0 : next;
            HostString result = US_TRANSLATE(s, from, to);
            ASSERT_EQ(result, next) << "the temporary took the next handle";
            EXPECT_EQ(take(result), text) << text.size() << (from_is_next ? " from" : " to");
        }
    }
}

TEST_F(StrutilFilter, TranslateFailsCleanly) {
    Var s(repeat("abc", 100)), from("abc"), to("xyz");
    tallow_fail_call(TALLOW_FAULT_STR_TEMP, 1);
    EXPECT_EQ(US_TRANSLATE(s, from, to), 0u);
    tallow_fail_call(TALLOW_FAULT_STR_TEMP, 2);
    EXPECT_EQ(take(US_TRANSLATE(s, from, to)), repeat("xyz", 100)) << "one temporary, written once";
    tallow_fail_clear();
}

}  // namespace
}  // namespace tallow
