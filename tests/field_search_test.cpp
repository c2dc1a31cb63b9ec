// Searching delimited fields: find_occurrence_nocase and DS_FINDFIELD's whole-field,
// prefix and contains matches, with and without case, from a given field on.
#include <string>

#include "fields/kernels/occurrence_scan_nocase.h"
#include "support.h"

namespace tallow {
namespace {

using test::Var;
using namespace std::string_literals;

using FieldSearch = test::LeakCheck;

// Offset of occurrence n found without regard to case, or -1.
int nocase_offset(const std::string &text, const std::string &pattern, int16_t n) {
    // As in the search with case, npos is turned into -1 for the tables.
    std::size_t at = fields::nth_occurrence_nocase(text, pattern, n);
    return at == fields::npos ? -1 : static_cast<int>(at);
}

// '[' and '{', '@' and '`', and the bytes C0 and E0 each differ by 0x20 just as 'A' and 'a' do,
// yet they must stay distinct. Folding by that bit alone would report offset 0 in those rows
// instead of 1.
TEST(FindOccurrenceNocase, FoldsAsciiLettersOnly) {
    struct Case {
        std::string text, pattern;
        int16_t n;
        int offset;
    } cases[] = {
        {"Apple,APPLE", "apple", 1, 0},  {"Apple,APPLE", "aPPLE", 2, 6}, {"Apple,APPLE", "apple", 3, -1},
        {"AAAA", "aa", 2, 2},            {"aAa", "AA", 2, -1},           {"abc", "", 1, 0},
        {"", "", 1, -1},                 {"abc", "C", 1, 2},             {"abc", "c", 0, -1},
        {"[{", "{", 1, 1},               {"@`", "`", 1, 1},              {"\xC0\xE0"s, "\xE0"s, 1, 1},
        {"x\0Y\0z"s, "\0y"s, 1, 1},      {"ab", "ABC", 1, -1},           {"zZz", "Z", 3, 2},
    };
    for (const auto &c : cases) EXPECT_EQ(nocase_offset(c.text, c.pattern, c.n), c.offset) << c.text << " / " << c.pattern;
}

// The expected value is a field number, 0 when no field matches, or -1 when the mode names no kind
// of match.
struct FindCase {
    std::string source, search;
    int16_t start, mode, expected;
};

// DS_FINDFIELD of each case, with `delim` as delimiter.
void check_finds(const std::string &delim, std::initializer_list<FindCase> cases) {
    Var d(delim);
    for (const FindCase &c : cases) {
        Var s(c.source), t(c.search);
        EXPECT_EQ(DS_FINDFIELD(s, d, &c.start, t, &c.mode), c.expected)
            << "«" << c.source << "» «" << c.search << "» from " << c.start << " mode " << c.mode;
    }
}

// The low two bits of the mode choose the match: 1 whole field, 2 prefix, 3 contains. Adding 4
// ignores case, and higher bits have no effect: -32763 is 0x8005 and acts as 5, while 9 acts as 1.
// Modes 0, 4 and 8 leave the low two bits clear and give -1.
TEST_F(FieldSearch, MatchTypesWithAndWithoutCase) {
    const std::string fruit = "Apple,banana,Cherry,apple pie";
    check_finds(",", {
        {fruit, "apple", 1, 1, 0},  {fruit, "apple", 1, 5, 1},  {fruit, "APPLE", 1, 5, 1},
        {fruit, "ban", 1, 1, 0},    {fruit, "ban", 1, 2, 2},    {fruit, "BAN", 1, 6, 2},
        {fruit, "BAN", 1, 2, 0},    {fruit, "an", 1, 3, 2},     {fruit, "AN", 1, 3, 0},
        {fruit, "AN", 1, 7, 2},     {fruit, "pie", 1, 3, 4},    {fruit, "cherry", 1, 5, 3},
        {fruit, "x", 1, 1, 0},      {fruit, "x", 1, 9, 0},      {fruit, "x", 1, 0, -1},
        {fruit, "x", 1, 4, -1},     {fruit, "x", 1, 8, -1},     {fruit, "apple", 1, -32763, 1},
        {fruit, "apple pie", 1, 1, 4}, {fruit, "apple pie!", 1, 1, 0}, {fruit, "pple", 1, 3, 1},
        {fruit, "Apple,banana", 1, 1, 0}, {fruit, "", 1, 3, 1},
    });
}

// A start below 1 searches from field 1. A start past the last field gives 0 even for an empty
// prefix, which would match any field that exists. A bad mode still gives -1 there, so it takes
// precedence over the missing start field.
TEST_F(FieldSearch, StartFieldBelowOneAndBeyondTheLast) {
    const std::string fruit = "Apple,banana,Cherry,apple pie";
    check_finds(",", {
        {fruit, "apple", 0, 5, 1},  {fruit, "apple", -3, 5, 1}, {fruit, "ban", 0, 2, 2},
        {fruit, "ban", -32768, 2, 2}, {fruit, "apple", 2, 5, 0}, {fruit, "ban", 2, 2, 2},
        {fruit, "pie", 4, 3, 4},    {fruit, "apple", 4, 6, 4},  {fruit, "pie", 5, 3, 0},
        {fruit, "", 5, 1, 0},       {fruit, "", 5, 2, 0},       {fruit, "x", 5, 0, -1},
        {fruit, "x", 32767, 0, -1}, {fruit, "a", 32767, 2, 0},
    });
}

// A prefix is compared with the source from the field's first byte onward, across later
// delimiters, over the shorter of the two lengths. For "a,b" and "bxyz" one byte is left at field
// 2, and 'b' equals 'b', so it matches. In "a,b," nothing is left at field 3, so even "q" matches
// there. "bd" against "bc" fails on its second byte.
TEST_F(FieldSearch, PrefixMatchRunsToTheEndOfTheSource) {
    check_finds(",", {
        {"a,b,c", "b,c", 1, 2, 2},  {"a,b", "b,", 1, 2, 2},     {"a,b", "bxyz", 1, 2, 2},
        {"", "zzz", 1, 2, 1},       {"a,b,", "q", 1, 2, 3},     {"a,b", "A,B", 1, 6, 1},
        {"a,b", "A,B", 1, 2, 0},    {"ab,c", "b", 1, 2, 0},     {"a,bc", "bcd", 1, 2, 2},
        {"a,bc", "bd", 1, 2, 0},
    });
}

// An empty search text matches an empty field as a whole and any field as a prefix, but "contains"
// needs a field with at least one byte: from field 2 of "a,,c" it passes over the empty field and
// answers 3.
TEST_F(FieldSearch, EmptySearchTextAndEmptyFields) {
    check_finds(",", {
        {"", "", 1, 1, 1},          {"", "", 1, 3, 0},          {"", "", 1, 2, 1},
        {"a,,c", "", 1, 1, 2},      {"a,,c", "", 1, 2, 1},      {"a,,c", "", 1, 3, 1},
        {"a,,c", "", 3, 2, 3},      {"a,,c", "", 3, 1, 0},      {",", "", 1, 3, 0},
        {"a,,c", "", 2, 3, 3},
    });
}

// In whole and prefix matches, bytes after a shared zero byte are not compared, so "a\0x" equals
// "a\0y". A whole match still needs equal lengths, which is why "a\0" fails against "a\0x" in mode
// 1 but matches in mode 2. "Contains" compares past zero bytes and rejects "\0y".
TEST_F(FieldSearch, ZeroBytesEndTheBoundedComparisonOnly) {
    check_finds(",", {
        {"a\0x,b"s, "a\0y"s, 1, 1, 1},  {"a\0x,b"s, "a\0y"s, 1, 5, 1},  {"b,a\0x"s, "a\0"s, 1, 1, 0},
        {"b,a\0x"s, "a\0"s, 1, 2, 2},   {"b,A\0x"s, "a\0q"s, 1, 6, 2},  {"a\0x,b"s, "\0y"s, 1, 3, 0},
        {"a\0x,b"s, "\0x"s, 1, 3, 1},   {"q,a\0x"s, "A\0X"s, 1, 7, 2},  {"a\0x,b"s, "a\0"s, 1, 2, 1},
    });
    // As a delimiter, a zero byte splits the source like any other byte.
    check_finds("\0"s, {{"a\0b\0c"s, "c", 1, 1, 3}, {"a\0b\0c"s, "B", 2, 5, 2}});
}

// Four colons make two delimiters with an empty field 2 between them. "a::b" as a prefix may span
// the delimiter, but no whole field can equal it.
TEST_F(FieldSearch, MultiByteAndOverlappingDelimiters) {
    check_finds("::", {
        {"a:::b", ":b", 1, 1, 2},   {"a::::b", "", 1, 1, 2},    {"a::::b", "b", 1, 1, 3},
        {"a::b", "a::b", 1, 2, 1},  {"a::b", "a::b", 1, 1, 0},  {"x::Yz", "yZ", 1, 5, 2},
    });
}

// The whole source is one field: field 1 is tested when start_field is 1 or less.
TEST_F(FieldSearch, AnEmptyDelimiterMakesOneField) {
    // A comma is ordinary text here, so "contains" finds it in field 1. A start of 2 lies past the
    // only field and gives 0.
    check_finds("", {
        {"a,b", "a,b", 1, 1, 1},    {"a,b", "a", 1, 1, 0},      {"a,b", "a", 1, 2, 1},
        {"a,b", ",", 0, 3, 1},      {"a,b", "q", 1, 3, 0},      {"a,b", "a,b", 2, 1, 0},
        {"", "", 1, 1, 1},          {"", "x", 1, 2, 1},         {"", "", 1, 3, 0},
        {"a,b", "A,B", -5, 5, 1},
    });
}

// Field numbers are signed 16-bit: the last that can be reported is 32767.
TEST_F(FieldSearch, FieldsBeyondTheHighestNumberAreNotReported) {
    Var d(","), x("x"), empty;
    // The x follows 32766 commas and so stands in field 32767, the highest that can be reported.
    Var to_32767(std::string(32766, ',') + "x");
    Var commas(std::string(40000, ','));
    int16_t whole = 1, prefix = 2, one = 1, high = 32767;
    EXPECT_EQ(DS_FINDFIELD(to_32767, d, &one, x, &whole), 32767);
    EXPECT_EQ(DS_FINDFIELD(to_32767, d, &high, x, &whole), 32767);
    // At each of the first 40000 fields the rest of the source begins with a comma, which differs
    // from 'x'. Field 40001 has nothing left to compare and would match, but its number is out of
    // range.
    EXPECT_EQ(DS_FINDFIELD(commas, d, &one, x, &prefix), 0) << "only field 40001 matches";
    EXPECT_EQ(DS_FINDFIELD(commas, d, &high, empty, &whole), 32767);
}

// A start read as 0 means field 1, so the search succeeds; a mode read as 0 is invalid and gives
// -1. In the last call one variable holding 1 serves as both start and mode.
TEST_F(FieldSearch, NullReferencesReadAsZero) {
    Var s("a,b"), d(","), b("b");
    int16_t whole = 1;
    EXPECT_EQ(DS_FINDFIELD(s, d, nullptr, b, &whole), 2);
    EXPECT_EQ(DS_FINDFIELD(s, d, &whole, b, nullptr), -1);
    EXPECT_EQ(DS_FINDFIELD(0, 0, &whole, 0, &whole), 1);
}

}  // namespace
}  // namespace tallow
