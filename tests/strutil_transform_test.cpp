// Whole-string transformations: US_TRIM, US_PROPER and US_REVERSE.
#include <string>

#include "support.h"

namespace tallow {
namespace {

using test::take;
using test::Var;
using namespace std::string_literals;

using StrutilTransform = test::LeakCheck;

// Calls `call` with the nth host_str_temp call it makes arranged to fail.
template <class Call>
HostString with_failed_temp(unsigned nth, Call call) {
    // The count starts here, so strings must be set up before this helper is called. A result that
    // is not null is still the caller's to take.
    tallow_fail_call(TALLOW_FAULT_STR_TEMP, nth);
    HostString r = call();
    // If the call made fewer than nth temporaries, the failure is still pending and would strike a
    // later call.
    tallow_fail_clear();
    return r;
}

// Every byte value once, in order.
std::string all_bytes() {
    std::string bytes(256, '\0');
    // The counter is an int because a char cannot reach 256, and the loop would not end.
    for (int i = 0; i < 256; ++i) bytes[static_cast<std::size_t>(i)] = static_cast<char>(i);
    return bytes;
}

TEST_F(StrutilTransform, TrimRemovesEndSpacesAndCollapsesInnerRuns) {
    struct Case {
        // Only the space byte is trimmed or collapsed; tabs, line ends, NUL and 0xA0 stay and
        // separate runs. In "a  \t  b" the two runs beside the tab shrink one by one, giving "a \t
        // b".
        std::string text, trimmed;
    } cases[] = {
        {"", ""},
        {"   ", ""},
        {"  a   b  c ", "a b c"},
        {"ab", "ab"},
        {"a b", "a b"},
        {" x", "x"},
        {"x ", "x"},
        {"\tx\t", "\tx\t"},
        {"a \t b", "a \t b"},
        {"a  \t  b", "a \t b"},
        {"\t  a  \t", "\t a \t"},
        {" \t ", "\t"},
        {"a\n  \r\nb", "a\n \r\nb"},
        {"\0  \0"s, "\0 \0"s},
        {"  \0  "s, "\0"s},
        {"\xa0 \xff  \x80 ", "\xa0 \xff \x80"},
    };
    for (const Case &c : cases) {
        Var s(c.text);
        HostString r = US_TRIM(s);
        // Taking the null handle also reads as empty, so the handle itself is checked for texts
        // that trim to nothing.
        if (c.trimmed.empty()) {
            EXPECT_EQ(r, 0u) << '"' << c.text << '"';
        }
        EXPECT_EQ(take(r), c.trimmed) << '"' << c.text << '"';
    }
    EXPECT_EQ(US_TRIM(0), 0u) << "the null handle acts as the empty string";
}

TEST_F(StrutilTransform, TrimOfTheLongestStrings) {
    Var spaces(std::string(65535, ' '));
    EXPECT_EQ(US_TRIM(spaces), 0u);
    // 1 + 65533 + 1 bytes make 65535, and the single inner run shrinks to one space.
    Var ends("x" + std::string(65533, ' ') + "y");
    EXPECT_EQ(take(US_TRIM(ends)), "x y");
    std::string words;
    while (words.size() < 65535) words += words.size() % 2 == 0 ? 'w' : ' ';
    // Letters fall on even offsets, so the last byte, at 65534, is a letter and there is nothing
    // to trim or collapse.
    Var alternating(words);
    EXPECT_EQ(take(US_TRIM(alternating)), words);
    std::string doubled;
    while (doubled.size() < 65535) doubled += doubled.size() % 3 == 0 ? 'w' : ' ';
    Var runs(doubled);
    std::string collapsed;
    // The text is 21845 groups of one letter and two spaces, each reduced to "w ". The final
    // group's space is an end space, so it is dropped below, leaving 43689 bytes.
    for (std::size_t i = 0; i + 1 < doubled.size(); i += 3) collapsed += "w ";
    collapsed.pop_back();
    EXPECT_EQ(take(US_TRIM(runs)), collapsed);
}

// A text with nothing to collapse comes back in the first temporary itself; otherwise a
// second temporary is made and the first is ended, on the failure path too.
TEST_F(StrutilTransform, TrimFailsCleanlyOnEitherTemporary) {
    struct Case {
        std::string text, trimmed;
        // True only where an inner run holds two or more spaces. End spaces alone do not need a
        // second temporary: "  a b  " gives "a b" even with the second set to fail.
        bool second_temporary;
    } cases[] = {
        {"ab", "ab", false},         {"a b", "a b", false},  {"  a b  ", "a b", false},
        {"a  b", "a b", true},       {" a  b ", "a b", true}, {"   ", "", false},
        {std::string(65535, 'z'), std::string(65535, 'z'), false},
    };
    for (const Case &c : cases) {
        Var s(c.text);
        EXPECT_EQ(with_failed_temp(1, [&] { return US_TRIM(s); }), 0u) << c.text;
        // For texts that need one temporary this call succeeds, so its result must be taken below.
        // For the others the fixture's string count shows that the first temporary was ended.
        HostString second = with_failed_temp(2, [&] { return US_TRIM(s); });
        if (c.second_temporary) {
            EXPECT_EQ(second, 0u) << c.text;
        } else {
            EXPECT_EQ(take(second), c.trimmed) << c.text;
        }
    }
}

TEST_F(StrutilTransform, ProperCase) {
    struct Case {
        // A capital is due at the start and after a separator, and stays due until the next
        // letter; other bytes do not use it up. In "\xc0\xe0 \xe0z" the space makes it due, 0xE0
        // passes unchanged, and 'z' becomes 'Z'. In "x\0y" the NUL is no separator, so 'y' stays
        // small. Some literals are split because a hex escape would otherwise swallow a following
        // 'c' or 'C' as another digit.
        std::string text, proper;
    } cases[] = {
        {"hELLO wORLD", "Hello World"},
        {"o'neil", "O'neil"},
        {"mary-jane", "Mary-jane"},
        {"1st", "1St"},
        {"(see)", "(See)"},
        {"a/b;c,d.e", "A/B;C,D.E"},
        {"ABC DEF", "Abc Def"},
        {"  x", "  X"},
        {"a\tb\nc\rd", "A\tB\nC\rD"},
        {"a:b!c?d_e\"f", "A:b!c?d_e\"f"},
        {"x\0y\0"s, "X\0y\0"s},
        {"\0y"s, "\0Y"s},
        {"\x01z\x1fq\x7fw", "\x01Z\x1fq\x7fw"},
        {"\xe9" "cole", "\xe9" "Cole"},
        {"ab\xe9" "CD", "Ab\xe9" "cd"},
        {"\xff\xa0\x80", "\xff\xa0\x80"},
        {"\xc0\xe0 \xe0z", "\xc0\xe0 \xe0Z"},
    };
    for (const Case &c : cases) {
        Var s(c.text);
        EXPECT_EQ(take(US_PROPER(s)), c.proper) << c.text;
    }
    EXPECT_EQ(US_PROPER(0), 0u);
    // This is a live handle to an empty string, unlike the null handle above, yet both give the
    // null handle.
    Var empty;
    EXPECT_EQ(US_PROPER(empty), 0u) << "what host_str_temp gives for length 0";
}

// Over every byte value in order only letters change: the last separator before the
// letters is ';' (0x3B), so 'A' begins a word and stays; B to Z and a to z are lowered.
TEST_F(StrutilTransform, ProperCaseTouchesOnlyAsciiLetters) {
    std::string expected = all_bytes();
    // Adding 0x20 turns a capital into its small letter, as 'B' (0x42) into 'b' (0x62).
    for (char c = 'B'; c <= 'Z'; ++c) expected[static_cast<unsigned char>(c)] = static_cast<char>(c + 0x20);
    Var s(all_bytes());
    EXPECT_EQ(take(US_PROPER(s)), expected);
    Var longest(std::string(65535, 'q'));
    EXPECT_EQ(take(US_PROPER(longest)), "Q" + std::string(65534, 'q'));
}

TEST_F(StrutilTransform, Reverse) {
    struct Case {
        std::string text, reversed;
    } cases[] = {
        {"abc", "cba"}, {"a", "a"}, {"ab", "ba"}, {"\0\x01\xff"s, "\xff\x01\0"s}, {"a b ", " b a"},
    };
    for (const Case &c : cases) {
        Var s(c.text);
        EXPECT_EQ(take(US_REVERSE(s)), c.reversed) << c.text;
    }
    EXPECT_EQ(US_REVERSE(0), 0u);
    std::string longest;
    // The period 251 shares no factor with 16 or 256, so a block put back in the wrong place would
    // not match.
    for (std::size_t i = 0; i < 65535; ++i) longest += static_cast<char>(i % 251);
    Var s(longest);
    EXPECT_EQ(take(US_REVERSE(s)), std::string(longest.rbegin(), longest.rend()));
}

// Proper case and reversal make their result at its final length, the one temporary.
TEST_F(StrutilTransform, ProperAndReverseFailCleanly) {
    Var s("hello world");
    EXPECT_EQ(with_failed_temp(1, [&] { return US_PROPER(s); }), 0u);
    EXPECT_EQ(with_failed_temp(1, [&] { return US_REVERSE(s); }), 0u);
    // The second temporary is never asked for, so the arranged failure does not strike and the
    // whole result returns.
    EXPECT_EQ(take(with_failed_temp(2, [&] { return US_PROPER(s); })), "Hello World");
    EXPECT_EQ(take(with_failed_temp(2, [&] { return US_REVERSE(s); })), "dlrow olleh");
    EXPECT_EQ(s.text(), "hello world") << "the argument is never changed";
}

}  // namespace
}  // namespace tallow
