// Justification in a field of a given width: US_LJUSTIFY, US_RJUSTIFY, US_CJUSTIFY.
#include <string>

#include "support.h"

namespace tallow {
namespace {

using test::take;
using test::Var;
using namespace std::string_literals;

using StrutilJustify = test::LeakCheck;

using JustifyFn = HostString (*)(HostString, const int16_t *, HostString);

struct Justified {
    std::string left, right, centre;
};

// What the three give for one text, width and fill.
Justified justify_all(HostString s, int16_t width, HostString fill) {
    // The braced list is evaluated left to right, so each result is taken before the next call
    // makes its own. All three calls get the same handles and the same width object.
    return {take(US_LJUSTIFY(s, &width, fill)), take(US_RJUSTIFY(s, &width, fill)),
            take(US_CJUSTIFY(s, &width, fill))};
}

std::string repeat(char c, std::size_t n) { return std::string(n, c); }

TEST_F(StrutilJustify, PlacesTheTextAndFillsTheRest) {
    struct Case {
        std::string text;
        // Only the magnitude counts: -5 gives the same fields as 5.
        int16_t width;
        // Only the first byte fills, so "xyz" pads with 'x', and an empty fill means spaces.
        std::string fill;
        // When the spare room is odd, the centred text sits one byte nearer the left: "ab" in 5
        // leaves 3, split as 1 before and 2 after. A text wider than the field is cut instead:
        // "abcdef" in 4 keeps its last four bytes for the right form and its first four for the
        // other two.
        Justified expected;
    } cases[] = {
        {"ab", 5, "*", {"ab***", "***ab", "*ab**"}},
        {"ab", 6, "", {"ab    ", "    ab", "  ab  "}},
        {"ab", 3, "*", {"ab*", "*ab", "ab*"}},
        {"a", 4, "*", {"a***", "***a", "*a**"}},
        {"abcdef", 4, "*", {"abcd", "cdef", "abcd"}},
        {"abc", 3, "*", {"abc", "abc", "abc"}},
        {"abcdef", 1, "*", {"a", "f", "a"}},
        {"ab", -5, "*", {"ab***", "***ab", "*ab**"}},
        {"ab", 5, "xyz", {"abxxx", "xxxab", "xabxx"}},
        {"", 3, "-", {"---", "---", "---"}},
        {"", 2, "", {"  ", "  ", "  "}},
        {"a\0b"s, 5, "\0"s, {"a\0b\0\0"s, "\0\0a\0b"s, "\0a\0b\0"s}},
        {"\x80\xff", 4, "\xfe", {"\x80\xff\xfe\xfe", "\xfe\xfe\x80\xff", "\xfe\x80\xff\xfe"}},
        {" a ", 5, "\t", {" a \t\t", "\t\t a ", "\t a \t"}},
    };
    for (const auto &c : cases) {
        Var s(c.text), fill(c.fill);
        Justified got = justify_all(s, c.width, fill);
        EXPECT_EQ(got.left, c.expected.left) << c.text << " in " << c.width;
        EXPECT_EQ(got.right, c.expected.right) << c.text << " in " << c.width;
        EXPECT_EQ(got.centre, c.expected.centre) << c.text << " in " << c.width;
    }
}

TEST_F(StrutilJustify, WidthIsReadOnceAndNeverWritten) {
    Var s("ab"), fill("*");
    // A negative width would show a magnitude written back through the pointer, as 5 in place of
    // -5.
    int16_t width = -5;
    EXPECT_EQ(take(US_CJUSTIFY(s, &width, fill)), "*ab**");
    EXPECT_EQ(width, -5);
}

TEST_F(StrutilJustify, WidthZeroGivesTheNullHandle) {
    Var s("abc"), fill("*");
    int16_t zero = 0;
    for (JustifyFn fn : {US_LJUSTIFY, US_RJUSTIFY, US_CJUSTIFY}) {
        // The raw handle is compared because taking the null handle also reads as empty text,
        // which would hide the difference.
        EXPECT_EQ(fn(s, &zero, fill), 0u);
        EXPECT_EQ(fn(s, nullptr, fill), 0u) << "a null reference reads as 0";
    }
}

TEST_F(StrutilJustify, NullHandlesActAsEmptyTextAndSpaceFill) {
    Var fill("-");
    Justified empty_text = justify_all(0, 3, fill);
    EXPECT_EQ(empty_text.left, "---");
    EXPECT_EQ(empty_text.centre, "---");
    Var s("ab");
    // With a null fill, the two spare bytes become spaces, one on each side when centred.
    Justified space_fill = justify_all(s, 4, 0);
    EXPECT_EQ(space_fill.left, "ab  ");
    EXPECT_EQ(space_fill.right, "  ab");
    EXPECT_EQ(space_fill.centre, " ab ");
}

// The width's magnitude runs to 32768, and texts to 65535 bytes are cut like any other.
TEST_F(StrutilJustify, WidestFieldsAndLongestTexts) {
    Var ab("ab"), dot(".");
    // The magnitude 32768 does not fit in int16_t, so this width fails if it is negated in its own
    // type. It leaves 32766 bytes of fill, 16383 on each side when centred.
    Justified widest = justify_all(ab, -32768, dot);
    EXPECT_EQ(widest.left, "ab" + repeat('.', 32766));
    EXPECT_EQ(widest.right, repeat('.', 32766) + "ab");
    EXPECT_EQ(widest.centre, repeat('.', 16383) + "ab" + repeat('.', 16383));
    Justified odd = justify_all(ab, 32767, dot);
    // Here 32765 bytes are spare, so the left side gets 16382 and the right side the extra one.
    EXPECT_EQ(odd.centre, repeat('.', 16382) + "ab" + repeat('.', 16383));

    std::string longest;
    // The letters vary with position, so a cut at the wrong offset shows: the text begins with 'a'
    // and ends with 'o', since 65534 % 26 is 14.
    for (std::size_t i = 0; i < 65535; ++i) longest += static_cast<char>('a' + i % 26);
    Var s(longest);
    for (int16_t w : {int16_t{-32768}, int16_t{32767}, int16_t{-1}}) {
        // Widening comes before the negation, so -32768 becomes 32768.
        std::size_t t = w < 0 ? static_cast<std::size_t>(-static_cast<int32_t>(w)) : static_cast<std::size_t>(w);
        Justified cut = justify_all(s, w, dot);
        EXPECT_EQ(cut.left, longest.substr(0, t)) << w;
        EXPECT_EQ(cut.right, longest.substr(longest.size() - t)) << w;
        EXPECT_EQ(cut.centre, longest.substr(0, t)) << w;
    }
    // Text and field are equally long here, so the right form starts at offset 0 and adds no fill.
    Var exact(longest.substr(0, 32768));
    EXPECT_EQ(justify_all(exact, -32768, dot).right, longest.substr(0, 32768));
}

// The field is the one temporary: made before anything is read, and its failure is
// the result.
TEST_F(StrutilJustify, HostFailureGivesTheNullHandle) {
    Var s("ab"), fill("*");
    int16_t width = 5;
    for (JustifyFn fn : {US_LJUSTIFY, US_RJUSTIFY, US_CJUSTIFY}) {
        tallow_fail_call(TALLOW_FAULT_STR_TEMP, 1);
        EXPECT_EQ(fn(s, &width, fill), 0u);
        // Each function makes a single temporary, so a failure set for the second is not reached
        // and the full field comes back.
        tallow_fail_call(TALLOW_FAULT_STR_TEMP, 2);
        EXPECT_EQ(take(fn(s, &width, fill)).size(), 5u);
        // The unreached failure is still arranged and must go before the next function's turn.
        tallow_fail_clear();
    }
}

}  // namespace
}  // namespace tallow
