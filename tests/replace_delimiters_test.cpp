// Replacing delimiters: DS_REPLACEDLMS growing, shrinking and deleting, unchanged copies,
// results too long for a host string, and host failures.
#include <string>

#include "support.h"

namespace tallow {
namespace {

using test::take;
using test::Var;
using namespace std::string_literals;

using ReplaceDelimiters = test::LeakCheck;

// Matches are taken left to right without overlapping, and inserted text is not searched again:
// "a:::b" with "::" made "-" gives "a-:b", and "aaaa" with "aa" made "a" gives "aa", not "a". An
// empty old delimiter matches nowhere, so the source comes back whole.
TEST_F(ReplaceDelimiters, ReplacesEveryOccurrenceFromTheLeft) {
    struct Case {
        std::string source, old_delim, new_delim, expected;  // expected empty: the null handle
    } cases[] = {
        {"a,b,c", ",", ";", "a;b;c"},      {"a,b,c", ",", "", "abc"},         {"a,b,c", ",", "::", "a::b::c"},
        {"a::b", "::", ",", "a,b"},        {"a:::b", "::", "-", "a-:b"},      {",,", ",", "", ""},
        {"abc", ",", ";", "abc"},          {"abc", "", ";", "abc"},           {"", ",", ";", ""},
        {"aaaa", "aa", "a", "aa"},         {"aaa", "a", "aa", "aaaaaa"},      {",a,", ",", "<>", "<>a<>"},
        {"a\0b\0"s, "\0"s, "\0\0"s, "a\0\0b\0\0"s}, {"ab", "abc", "x", "ab"}, {"abc", "abc", "", ""},
        {"x,y", ",", "x,y", "xx,yy"},
    };
    for (const auto &c : cases) {
        Var s(c.source), o(c.old_delim), n(c.new_delim);
        HostString r = DS_REPLACEDLMS(s, o, n);
        // The text comparison below sees only an empty string, so the handle itself is checked
        // before take() is given it.
        if (c.expected.empty()) {
            EXPECT_EQ(r, 0u) << "«" << c.source << "»";
        }
        EXPECT_EQ(take(r), c.expected) << "«" << c.source << "» «" << c.old_delim << "» → «" << c.new_delim << "»";
        EXPECT_EQ(s.text(), c.source);
    }
}

TEST_F(ReplaceDelimiters, ArgumentsMayBeOneString) {
    Var s("a,b");
    EXPECT_EQ(take(DS_REPLACEDLMS(s, s, s)), "a,b");
    Var comma(",");
    // Each comma becomes the whole source: "a" + "a,b" + "b".
    EXPECT_EQ(take(DS_REPLACEDLMS(s, comma, s)), "aa,bb");
}

// 65535 occurrences count as many, not as a signed -1.
TEST_F(ReplaceDelimiters, TheLongestSourceOfDelimiters) {
    Var commas(std::string(65535, ',')), comma(","), semicolon(";"), empty;
    EXPECT_EQ(take(DS_REPLACEDLMS(commas, comma, semicolon)), std::string(65535, ';'));
    EXPECT_EQ(DS_REPLACEDLMS(commas, comma, empty), 0u);
}

// Replacements whose exact length is more than 65535 bytes give the null handle and make
// no string: a STR_TEMP failure arranged beforehand is still waiting for the next call.
TEST_F(ReplaceDelimiters, ResultsLongerThanAHostStringGiveTheNullHandle) {
    Var commas(std::string(65535, ',')), longest(std::string(65535, 'n'));
    Var thousand(std::string(1000, ',')), hundred(std::string(100, 'n'));
    // A source of delimiters alone gives count times replacement length: 5 * 13108 = 65540 is five
    // bytes over, while 5 * 13107 = 65535 just fits.
    Var five(",,,,,"), wide(std::string(13108, 'n')), exact(std::string(13107, 'n'));
    Var comma(","), ab("a,b");
    // Cut to 16 bits, these lengths would pass as short ones: 1000 * 100 = 100000 would become
    // 34464, and 65540 would become 4. 65535 * 65535 = 4294836225 also passes the signed 32-bit
    // range.
    struct {
        const char *what;
        HostString source, new_delim;
    } cases[] = {
        {"65535 delimiters each made 65535 bytes", commas, longest},
        {"1000 delimiters each made 100 bytes", thousand, hundred},
        {"five bytes over", five, wide},
    };
    for (const auto &c : cases) {
        tallow_fail_call(TALLOW_FAULT_STR_TEMP, 1);
        EXPECT_EQ(DS_REPLACEDLMS(c.source, comma, c.new_delim), 0u) << c.what;
        // This call would normally return "a,b", so a null handle shows that the armed failure was
        // still unspent.
        EXPECT_EQ(DS_REPLACEDLMS(ab, comma, comma), 0u) << c.what << ": made a string";
        tallow_fail_clear();
    }
    EXPECT_EQ(take(DS_REPLACEDLMS(five, comma, exact)), std::string(65535, 'n'));
}

TEST_F(ReplaceDelimiters, HostFailuresGiveTheNullHandleAndLeakNothing) {
    Var s("a,b,c"), plain("abc"), comma(","), semicolon(";");
    // The source without a comma covers the unchanged copy, which needs a temporary of its own and
    // so can fail too.
    for (HostString source : {s.h(), plain.h()}) {
        tallow_fail_call(TALLOW_FAULT_STR_TEMP, 1);
        EXPECT_EQ(DS_REPLACEDLMS(source, comma, semicolon), 0u);
        // The failed call used up the armed failure, so no clear is needed before this one.
        EXPECT_NE(take(DS_REPLACEDLMS(source, comma, semicolon)), "") << "the next call succeeds";
    }
}

}  // namespace
}  // namespace tallow
