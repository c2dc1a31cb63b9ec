// Reading delimited fields: the occurrence scan, DS_GETFIELD, DS_COUNTFIELDS,
// DS_COUNTDLMS, DS_FINDDLM and DS_TELLFIELD.
#include <string>
#include <vector>

#include "fields/kernels/occurrence_scan.h"
#include "support.h"

namespace tallow {
namespace {

using test::take;
using test::Var;
using namespace std::string_literals;

using FieldReading = test::LeakCheck;

// Offset of occurrence n, or -1.
int offset_of(const std::string &text, const std::string &pattern, int16_t n) {
    // The "none" value npos becomes -1 so that the tables can hold plain int offsets; an offset
    // into these texts, at most 65535 bytes long, fits an int.
    std::size_t at = fields::nth_occurrence(text, pattern, n);
    return at == fields::npos ? -1 : static_cast<int>(at);
}

// Offsets count from 0 and n from 1, so n of 0 or less finds nothing. An occurrence uses up its
// bytes: in "aaaa" the second "aa" starts at 2, where an overlapping scan would say 1. An empty
// pattern is found at offset 0 of "abc" but not in an empty text. The s suffix keeps zero bytes
// inside the literals, which would otherwise end at the first one.
TEST(FindOccurrence, LeftmostNonOverlappingExact) {
    struct Case {
        std::string text, pattern;
        int16_t n;
        int offset;
    } cases[] = {
        {"a,b,c", ",", 1, 1},       {"a,b,c", ",", 2, 3},      {"a,b,c", ",", 3, -1},
        {"a,b,c", ",", 0, -1},      {"a,b,c", ",", -1, -1},    {"a:::b", "::", 1, 1},
        {"a:::b", "::", 2, -1},     {"a::::b", "::", 2, 3},    {"aaaa", "aa", 2, 2},
        {"ab", "abc", 1, -1},       {"abc", "abc", 1, 0},      {"x\0y\0z"s, "\0"s, 2, 3},
        {"AbC", "c", 1, -1},        {"abc", "", 1, 0},         {"", "", 1, -1},
        {"", ",", 1, -1},           {"aab", "ab", 1, 1},       {"\xff\x80,\xff"s, "\xff"s, 2, 3},
    };
    for (const Case &c : cases) EXPECT_EQ(offset_of(c.text, c.pattern, c.n), c.offset) << c.text << " / " << c.pattern << " #" << c.n;
}

// The 65533 a's fill offsets 0 to 65532, with 'b' and 'c' behind them. Pair k of "aa" starts at 2
// * (k - 1), so pair 32766 starts at 65530. Pair 32767, the highest number an int16_t can ask for,
// would need an 'a' at 65533, where the 'b' stands.
TEST(FindOccurrence, FindsOccurrencesAtTheVeryEndOfLongText) {
    std::string text(65535, 'a');
    text.replace(65533, 2, "bc");
    EXPECT_EQ(offset_of(text, "bc", 1), 65533);
    EXPECT_EQ(offset_of(text, "aab", 1), 65531);
    EXPECT_EQ(offset_of(text, "aa", 32766), 65530);
    EXPECT_EQ(offset_of(text, "aa", 32767), -1);
}

struct GetCase {
    std::string source, delim;
    int16_t field;
    // An empty field and a field that does not exist give the same result, so a caller cannot tell
    // them apart by the handle.
    std::string expected;  // empty: the null handle
};

TEST_F(FieldReading, GetField) {
    // The delimiter is taken from the left: "a:::b" splits at offset 1, which leaves ":b" as field
    // 2. When the delimiter does not occur, the whole source is field 1, as with "ab" and "abc".
    const GetCase cases[] = {
        {"a,b,c", ",", 1, "a"},   {"a,b,c", ",", 2, "b"},     {"a,b,c", ",", 3, "c"},
        {"a,b,c", ",", 4, ""},    {"a,b,c", ",", 0, ""},      {"a,b,c", ",", -1, ""},
        {"", ",", 1, ""},         {"abc", "", 1, ""},         {",b", ",", 1, ""},
        {",b", ",", 2, "b"},      {"a,,c", ",", 2, ""},       {"a,", ",", 2, ""},
        {"a,", ",", 3, ""},       {"a::b::c", "::", 2, "b"},  {"a:::b", "::", 2, ":b"},
        {"ab", "abc", 1, "ab"},   {"abc", "abc", 1, ""},      {"a\0b\0c"s, "\0"s, 3, "c"},
        {"x\0,y"s, ",", 1, "x\0"s}, {"abc", "abc", 2, ""},    {"a,b", ",", -32768, ""},
    };
    for (const GetCase &c : cases) {
        Var s(c.source), d(c.delim);
        HostString r = DS_GETFIELD(s, d, &c.field);
        // Comparing text alone would also accept a handle to a string of no bytes, so the handle
        // itself is checked for 0 first.
        if (c.expected.empty()) {
            EXPECT_EQ(r, 0u) << c.source << " #" << c.field;
        }
        EXPECT_EQ(take(r), c.expected) << c.source << " #" << c.field;
    }
}

// An empty source still counts as one field, even with an empty delimiter. DS_FINDDLM reports 0
// for an empty delimiter in the source ",", although nth_occurrence finds an empty pattern at the
// start of a text that has bytes.
TEST_F(FieldReading, NullHandlesActAsEmptyStrings) {
    Var d(",");
    int16_t one = 1;
    EXPECT_EQ(DS_GETFIELD(0, d, &one), 0u);
    EXPECT_EQ(DS_COUNTFIELDS(0, 0), 1);
    EXPECT_EQ(DS_COUNTDLMS(0, d), 0);
    EXPECT_EQ(DS_FINDDLM(d, 0, &one), 0);
    int32_t pos = 1;
    EXPECT_EQ(DS_TELLFIELD(0, d, &pos), 0);
    EXPECT_EQ(DS_GETFIELD(d, d, nullptr), 0u) << "a null reference reads as 0";
}

TEST_F(FieldReading, GetFieldFailsCleanlyWhenTheHostCannotMakeTheResult) {
    Var s("a,b"), d(",");
    int16_t two = 2;
    // The failure is armed for one call: the first DS_GETFIELD returns the null handle, and the
    // same request right after it must succeed.
    tallow_fail_call(TALLOW_FAULT_STR_TEMP, 1);
    EXPECT_EQ(DS_GETFIELD(s, d, &two), 0u);
    EXPECT_EQ(take(DS_GETFIELD(s, d, &two)), "b");
}

// Each row has one field more than it has delimiters, including the rows whose delimiter is empty
// or absent. Delimiters do not overlap, so "a:::b" holds one "::" and "a::::b" holds two.
TEST_F(FieldReading, CountFieldsAndDelimiters) {
    struct Case {
        std::string source, delim;
        int16_t fields, dlms;
    } cases[] = {
        {"", ",", 1, 0},      {"abc", "", 1, 0},     {"a", ",", 1, 0},       {",", ",", 2, 1},
        {",,", ",", 3, 2},    {"a::::b", "::", 3, 2}, {"a:::b", "::", 2, 1}, {"a,b", ",,", 1, 0},
        {"a,b,c", ",", 3, 2}, {"\0\0\0"s, "\0"s, 4, 3}, {"", "", 1, 0},
    };
    for (const auto &c : cases) {
        Var s(c.source), d(c.delim);
        EXPECT_EQ(DS_COUNTFIELDS(s, d), c.fields) << c.source << " / " << c.delim;
        EXPECT_EQ(DS_COUNTDLMS(s, d), c.dlms) << c.source << " / " << c.delim;
    }
}

TEST_F(FieldReading, CountsOfTheLongestStringsWrapAt16Bits) {
    Var commas(std::string(65535, ','));
    Var d(",");
    EXPECT_EQ(DS_COUNTDLMS(commas, d), -1) << "65535 occurrences as a signed 16-bit count";
    EXPECT_EQ(DS_COUNTFIELDS(commas, d), 0) << "65536 fields wrap to 0";
    // An odd number of colons leaves one over: 65535 / 2 gives 32767 pairs, the largest count that
    // still fits without wrapping.
    Var pairs(std::string(65535, ':'));
    Var dd("::");
    EXPECT_EQ(DS_COUNTDLMS(pairs, dd), 32767);
}

// Positions count from 1 and 0 means not found. In "a::b::c" the second "::" is at offset 4, hence
// position 5.
TEST_F(FieldReading, FindDelimiter) {
    struct Case {
        std::string source, delim;
        int16_t n;
        int32_t position;
    } cases[] = {
        {"a,b,c", ",", 1, 2},  {"a,b,c", ",", 2, 4},     {"a,b,c", ",", 3, 0}, {"a,b,c", ",", 0, 0},
        {"a,b,c", ",", -1, 0}, {"a::b::c", "::", 2, 5},  {",", ",", 1, 1},     {"", ",", 1, 0},
        {"a,b", "", 1, 0},     {"a:::b", "::", 1, 2},
    };
    for (const auto &c : cases) {
        Var s(c.source), d(c.delim);
        EXPECT_EQ(DS_FINDDLM(s, d, &c.n), c.position) << c.source << " #" << c.n;
    }
    // The comma is the last byte of a string of 65535, and its position must come back positive,
    // not wrapped to -1 as a 16-bit count would be.
    Var big(std::string(65534, 'x') + ","), d(",");
    int16_t one = 1;
    EXPECT_EQ(DS_FINDDLM(big, d, &one), 65535);
}

// A position inside field k answers k, one on any byte of the delimiter that ends field k answers
// -k, and one outside the source answers 0. In "a:::b" positions 2 and 3 are the delimiter and the
// third colon already belongs to field 2. Position 65537 would become 1 if cut to 16 bits, so its
// 0 shows that the full width is used.
TEST_F(FieldReading, TellField) {
    struct Case {
        std::string source, delim;
        std::vector<std::pair<int32_t, int16_t>> answers;  // position, field
    } cases[] = {
        {"ab,cd", ",", {{0, 0}, {1, 1}, {2, 1}, {3, -1}, {4, 2}, {5, 2}, {6, 0}, {-5, 0}, {65537, 0}, {70000, 0}}},
        {"a::b", "::", {{2, -1}, {3, -1}, {4, 2}}},
        {"a,,b", ",", {{2, -1}, {3, -2}, {4, 3}}},
        {",", ",", {{1, -1}, {2, 0}}},
        {"", ",", {{1, 0}, {0, 0}}},
        {"abc", "", {{1, 1}, {3, 1}, {4, 0}, {0, 0}}},
        {"a:::b", "::", {{2, -1}, {3, -1}, {4, 2}, {5, 2}}},
        {"x\0y"s, "\0"s, {{2, -1}, {3, 2}}},
        {"a,b", "a,b,c", {{1, 1}, {3, 1}}},
    };
    for (const auto &c : cases) {
        Var s(c.source), d(c.delim);
        for (auto [position, field] : c.answers)
            EXPECT_EQ(DS_TELLFIELD(s, d, &position), field) << c.source << " @" << position;
    }
    int32_t last = 65535;
    Var big(std::string(65534, 'x') + ","), d(",");
    EXPECT_EQ(DS_TELLFIELD(big, d, &last), -1);
}

}  // namespace
}  // namespace tallow
