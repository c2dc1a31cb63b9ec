// The string utilities on UTF-8 characters (tallow::utf8): what makes text valid, the
// character rules of each function on 2-, 3- and 4-byte characters, Unicode's case pairs
// and categories in proper case, and the ASCII rule: on ASCII text each function gives
// exactly what its byte function gives.
#include <gtest/gtest.h>

#include <utf8proc.h>

#include <climits>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "strutil/kernels/utf8_proper.h"
#include "strutil/kernels/utf8_text.h"
#include "tallow11/tallow11.hpp"

namespace tallow {
namespace {

using namespace std::string_literals;

// ---- Validity ------------------------------------------------------------------------

// Unicode's well-formed sequences at their edges are valid; each ill-formed one is named
// at the offset of the byte where its sequence begins, also with ASCII after it.
TEST(Utf8Valid, WellFormedSequencesAndTheFirstInvalidOffset) {
    const char *valid[] = {
        "", "plain ascii \x7f", "\xc2\x80", "\xdf\xbf", "\xe0\xa0\x80", "\xed\x9f\xbf", "\xee\x80\x80",
        "\xef\xbf\xbf", "\xf0\x90\x80\x80", "\xf4\x8f\xbf\xbf", "h\xc3\xa9llo \xe2\x82\xac \xf0\x9f\x98\x80",
    };
    for (const char *s : valid) EXPECT_TRUE(utf8::is_valid(s)) << s;

    struct Case {
        const char *what;
        std::string bytes;
        std::size_t offset;
    } invalid[] = {
        {"overlong NUL", "\xc0\x80", 0},
        {"overlong 2-byte", "ab\xc1\xbf", 2},
        {"overlong 3-byte", "\xe0\x80\x80", 0},
        {"overlong 3-byte top", "x\xe0\x9f\xbf", 1},
        {"overlong 4-byte", "\xf0\x80\x80\x80", 0},
        {"overlong 4-byte top", "\xf0\x8f\xbf\xbf", 0},
        {"high surrogate", "a\xed\xa0\x80", 1},
        {"low surrogate", "\xed\xbf\xbf", 0},
        {"above U+10FFFF", "\xf4\x90\x80\x80", 0},
        {"lead F5", "\xf5\x80\x80\x80", 0},
        {"byte FF", "ok\xff", 2},
        {"lone continuation", "\x80", 0},
        {"continuation after a character", "\xc3\xa9\xa9", 2},
        {"2-byte cut at the end", "caf\xc3", 3},
        {"3-byte cut at the end", "\xe2\x82", 0},
        {"4-byte cut at the end", "\xf0\x9f\x98", 0},
        {"cut before ASCII", "\xe2\x82" "abc", 0},
        {"cut by a lead byte", "\xc3\xc3\xa9", 0},
        {"NUL as a continuation", "\xc3\x00"s, 0},
        {"after 64 ASCII bytes", std::string(64, 'a') + "\xc3\x28", 64},
        {"after valid text", "\xc3\xa9" + std::string(40, 'b') + "\xe9", 42},
    };
    for (const Case &c : invalid) {
        EXPECT_FALSE(utf8::is_valid(c.bytes)) << c.what;
        EXPECT_EQ(utf8::find_invalid(c.bytes), c.offset) << c.what;
        try {
            utf8::reverse(c.bytes);
            ADD_FAILURE() << c.what << ": no exception";
        } catch (const utf8::InvalidUtf8 &e) {
            EXPECT_EQ(e.offset(), c.offset) << c.what;
            EXPECT_STREQ(e.argument(), "s");
            EXPECT_NE(std::string(e.what()).find("byte offset " + std::to_string(c.offset)), std::string::npos)
                << e.what();
        }
    }
}

// Every function refuses invalid UTF-8 in any argument, as std::invalid_argument naming it.
TEST(Utf8Valid, EveryArgumentOfEveryFunctionIsChecked) {
    const std::string bad = "a\xed\xa0\x80";
    struct Case {
        const char *argument;
        void (*call)(const std::string &bad);
    } cases[] = {
        {"s", [](const std::string &b) { utf8::trim(b); }},
        {"s", [](const std::string &b) { utf8::proper(b); }},
        {"s", [](const std::string &b) { utf8::ljustify(b, 3); }},
        {"fill", [](const std::string &b) { utf8::rjustify("x", 3, b); }},
        {"fill", [](const std::string &b) { utf8::cjustify("x", 3, "-" + b); }},
        {"s", [](const std::string &b) { utf8::strip_out(b, "a"); }},
        {"set", [](const std::string &b) { utf8::leave_only("a", b); }},
        {"s", [](const std::string &b) { utf8::translate(b, "a", "b"); }},
        {"from_set", [](const std::string &b) { utf8::translate("a", b, "abcd"); }},
        {"to_set", [](const std::string &b) { utf8::translate("a", "abcd", b); }},
        {"source", [](const std::string &b) { utf8::find_delimiter(b, ",", 1); }},
        {"delimiter", [](const std::string &b) { utf8::find_delimiter("a,b", b, 1); }},
        {"source", [](const std::string &b) { utf8::tell_field(b, ",", 1); }},
        {"delimiter", [](const std::string &b) { utf8::tell_field("a,b", b, 1); }},
        {"s", [](const std::string &b) { utf8::length(b); }},
    };
    for (const Case &c : cases) {
        try {
            c.call(bad);
            ADD_FAILURE() << c.argument << ": no exception";
        } catch (const std::invalid_argument &e) {
            auto *invalid = dynamic_cast<const utf8::InvalidUtf8 *>(&e);
            ASSERT_NE(invalid, nullptr) << e.what();
            EXPECT_STREQ(invalid->argument(), c.argument) << e.what();
        }
    }
}

// ---- The character rules -------------------------------------------------------------

TEST(Utf8Strutil, CharactersOfEveryLengthStayWhole) {
    // 2-byte é, 3-byte €, 4-byte 😀, and a combining acute (U+0301) after e
    EXPECT_EQ(utf8::reverse("héllo"), "olléh");
    EXPECT_EQ(utf8::reverse("a€😀é"), "é😀€a");
    EXPECT_EQ(utf8::reverse("e\u0301x"), "x\u0301e");  // code points, as rev and s[::-1]
    EXPECT_EQ(utf8::reverse(""), "");
    EXPECT_EQ(utf8::length("a€😀é"), 4u);
    EXPECT_EQ(utf8::trim("  é  à\u00a0 "), "é à\u00a0");  // only U+0020 is trimmed
}

TEST(Utf8Strutil, JustifyCountsCharacters) {
    struct Case {
        std::string (*fn)(std::string_view, int, std::string_view);
        std::string s;
        int width;
        std::string fill, want;
    } cases[] = {
        {utf8::ljustify, "ab", 5, "€", "ab€€€"},
        {utf8::rjustify, "é", 3, "·", "··é"},
        {utf8::cjustify, "é", 4, "😀", "😀é😀😀"},   // the left side gets the smaller half
        {utf8::cjustify, "ñu", 6, "", "  ñu  "},    // empty fill: a space
        {utf8::ljustify, "x", 3, "€uro", "x€€"},    // the first character of the fill
        {utf8::ljustify, "héllo", 2, "*", "hé"},    // cut to the width in characters
        {utf8::cjustify, "héllo", 3, "*", "hél"},
        {utf8::rjustify, "ñandú", 2, "*", "dú"},
        {utf8::rjustify, "ñandú", -7, "*", "**ñandú"},
        {utf8::ljustify, "ñandú", 5, "*", "ñandú"},
        {utf8::ljustify, "€", 0, "*", ""},
        {utf8::ljustify, "", 2, "é", "éé"},
    };
    for (const Case &c : cases) EXPECT_EQ(c.fn(c.s, c.width, c.fill), c.want) << c.s << " " << c.width;
}

// A width in characters whose field passes 65535 bytes is refused, not cut.
TEST(Utf8Strutil, FieldsOverTheByteLimitThrowLengthError) {
    EXPECT_EQ(utf8::ljustify("", 16383, "😀").size(), 65532u);
    EXPECT_THROW(utf8::ljustify("", 16384, "😀"), std::length_error);
    EXPECT_THROW(utf8::cjustify("é", 40000, "€"), std::length_error);
    EXPECT_THROW(utf8::rjustify("x", 65536), std::length_error);
    EXPECT_EQ(utf8::rjustify("é", 65534).size(), 65535u);  // 65533 spaces and é
    EXPECT_THROW(utf8::rjustify("é", 65535), std::length_error);
}

TEST(Utf8Strutil, SetsAreSetsOfCharacters) {
    EXPECT_EQ(utf8::strip_out("naïve é", "é"), "naïve ");
    EXPECT_EQ(utf8::leave_only("a€b€c😀", "€😀"), "€€😀");
    EXPECT_EQ(utf8::strip_out("a€b", "€"), "ab");
    // © is C2 A9 and é C3 A9: sharing a last byte makes no match
    EXPECT_EQ(utf8::strip_out("©é", "é"), "©");
    EXPECT_EQ(utf8::leave_only("©é", "é"), "é");
    // an ASCII set keeps every other character whole
    EXPECT_EQ(utf8::strip_out("é-à-ü", "-"), "éàü");
    EXPECT_EQ(utf8::leave_only("é-à", "-"), "-");
    EXPECT_EQ(utf8::strip_out("é", ""), "é");
    EXPECT_EQ(utf8::leave_only("é", ""), "");
}

TEST(Utf8Strutil, TranslatePairsCharacters) {
    EXPECT_EQ(utf8::translate("eé", "eé", "ée"), "ée");        // a swap: each looked up once
    EXPECT_EQ(utf8::translate("é", "éé", "xy"), "x");          // the first occurrence wins
    EXPECT_EQ(utf8::translate("aaa", "a", "😀"), "😀😀😀");     // results may grow
    EXPECT_EQ(utf8::translate("€uro", "€", "E"), "Euro");        // or shrink
    EXPECT_EQ(utf8::translate("ab", "", ""), "ab");
    EXPECT_EQ(utf8::translate("x€y", "xy", "XY"), "X€Y");
    // Sets of one length in bytes but not in characters: refused, not paired by bytes.
    EXPECT_THROW(utf8::translate("é", "é", "ab"), std::invalid_argument);
    EXPECT_THROW(utf8::translate("a", "abc", "xy"), std::invalid_argument);
    EXPECT_THROW(utf8::translate(std::string(20000, 'a'), "a", "😀"), std::length_error);
}

TEST(Utf8Strutil, PositionsCountCharacters) {
    EXPECT_EQ(utf8::find_delimiter("café,bar", ",", 1), 5);
    EXPECT_EQ(utf8::find_delimiter("a→b→c", "→", 2), 4);
    EXPECT_EQ(utf8::find_delimiter("a→b→c", "→", 3), 0);
    EXPECT_EQ(utf8::find_delimiter("😀😀,", ",", 1), 3);
    struct Case {
        const char *source, *delimiter;
        long position;
        int want;
    } tells[] = {
        {"café,bar", ",", 4, 1}, {"café,bar", ",", 5, -1}, {"café,bar", ",", 6, 2},
        {"café,bar", ",", 8, 2}, {"café,bar", ",", 9, 0},  {"café,bar", ",", 0, 0},
        {"café,bar", ",", -3, 0}, {"a→→b", "→→", 2, -1},    {"a→→b", "→→", 3, -1},
        {"a→→b", "→→", 4, 2},
    };
    for (const Case &c : tells)
        EXPECT_EQ(utf8::tell_field(c.source, c.delimiter, c.position), c.want) << c.source << " @" << c.position;
}

// ---- Proper case ---------------------------------------------------------------------

TEST(Utf8Proper, UnicodeCasePairsAndCategories) {
    struct Case {
        const char *in, *want, *why;
    } cases[] = {
        {"élan", "Élan", "2-byte lower raised"},
        {"ÉCOLE ÉTÉ", "École Été", "2-byte upper lowered"},
        {"σοφία ΣΟΦΊΑ", "Σοφία Σοφία", "Greek"},
        {"москва МОСКВА", "Москва Москва", "Cyrillic"},
        {"𐐨𐐨 𐐀𐐀", "𐐀𐐨 𐐀𐐨", "4-byte Deseret pair"},
        {"ǆemal Ǆ", "ǅemal ǅ", "titlecase digraph"},
        {"ⱥⱥ", "Ⱥⱥ", "3-byte lower whose upper has 2 bytes"},
        {"ȺȺ", "Ⱥⱥ", "2-byte upper whose lower has 3 bytes"},
        {"xİ", "Xi", "dotted capital I lowers to i (simple mapping)"},
        {"xK", "Xk", "Kelvin sign lowers to k"},
        {"ßa", "ßa", "sharp s has no one-character upper case"},
        {"e\u0301cole", "E\u0301cole", "combining accent stays with its letter"},
        {"a\u00a0b\u3000c\u2028d", "A\u00a0B\u3000C\u2028D", "Zs, Zl separate words"},
        {"中a", "中a", "a letter without case still ends the word start"},
        {"1st ٣rd", "1St ٣Rd", "digits neither end nor begin a word"},
        {"o'neil l’été", "O'neil L’été", "punctuation leaves the word as it is"},
        {"«éa»", "«Éa»", "quotation marks are not letters"},
        {"ⓐⓑ", "ⓐⓑ", "circled letters are symbols, not letters"},
        {"", "", "empty"},
    };
    for (const Case &c : cases) EXPECT_EQ(utf8::proper(c.in), c.want) << c.why;
}

// The room proper case takes rests on every simple mapping lengthening a character by
// at most one byte, and never an ASCII or a 4-byte one: checked for every code point.
TEST(Utf8Proper, EveryMappingFitsTheRoom) {
    for (utf8proc_int32_t c = 0; c <= 0x10FFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        std::size_t len = strutil::encoded_length(static_cast<char32_t>(c));
        for (utf8proc_int32_t m : {utf8proc_totitle(c), utf8proc_tolower(c)}) {
            std::size_t mapped = strutil::encoded_length(static_cast<char32_t>(m));
            ASSERT_LE(mapped, len == 2 || len == 3 ? len + 1 : len) << std::hex << c;
        }
    }
    // the worst case at the largest input
    std::string grows;
    while (grows.size() + 2 <= 43690) grows += "ɐ";  // U+0250 (2 bytes), title U+2C6F (3 bytes)
    EXPECT_EQ(utf8::proper("x" + grows).size(), 1 + grows.size());  // lowered: unchanged length
    EXPECT_EQ(utf8::proper(grows).size(), grows.size() + 1);
    std::string spaced;
    while (spaced.size() + 3 <= 65535) spaced += "ɐ ";
    EXPECT_THROW(utf8::proper(spaced), std::length_error);  // 65535 bytes grow to 87380
}

// ---- ASCII gives the byte functions' results -----------------------------------------

// Random ASCII text (every byte below 0x80, spaces and separators often) through every
// function: the same result as the byte function.
TEST(Utf8Ascii, EqualsTheByteFunctions) {
    std::mt19937 rng(22);
    auto text = [&](std::size_t max) {
        static const char often[] = "  ..,;/\t\naAzZ";
        std::string s(rng() % (max + 1), '\0');
        for (char &c : s) c = rng() % 2 ? often[rng() % (sizeof often - 1)] : static_cast<char>(rng() % 128);
        return s;
    };
    for (int round = 0; round < 400; ++round) {
        std::string s = text(round < 200 ? 20 : 300), set = text(6), to = text(6), fill = text(2);
        to.resize(set.size(), 'q');
        int width = static_cast<int>(rng() % 40) - 20;
        EXPECT_EQ(utf8::trim(s), tallow::trim(s));
        EXPECT_EQ(utf8::proper(s), tallow::proper(s));
        EXPECT_EQ(utf8::reverse(s), tallow::reverse(s));
        EXPECT_EQ(utf8::ljustify(s, width, fill), tallow::ljustify(s, width, fill));
        EXPECT_EQ(utf8::rjustify(s, width, fill), tallow::rjustify(s, width, fill));
        EXPECT_EQ(utf8::cjustify(s, width, fill), tallow::cjustify(s, width, fill));
        EXPECT_EQ(utf8::strip_out(s, set), tallow::strip_out(s, set));
        EXPECT_EQ(utf8::leave_only(s, set), tallow::leave_only(s, set));
        EXPECT_EQ(utf8::translate(s, set, to), tallow::translate(s, set, to));
        std::string delimiter = set.substr(0, 1 + rng() % 2);
        for (int n = -1; n <= 4; ++n)
            EXPECT_EQ(utf8::find_delimiter(s, delimiter, n), tallow::find_delimiter(s, delimiter, n));
        for (long p = -1; p <= static_cast<long>(s.size()) + 1; ++p)
            EXPECT_EQ(utf8::tell_field(s, delimiter, p), tallow::tell_field(s, delimiter, p));
    }
}

// The byte functions' length rule holds for the character ones.
TEST(Utf8Ascii, InputsOverTheLimitThrowLengthError) {
    const std::string too_long(65536, 'x'), longest(65535, 'x');
    EXPECT_THROW(utf8::reverse(too_long), std::length_error);
    EXPECT_THROW(utf8::strip_out("x", too_long), std::length_error);
    EXPECT_THROW(utf8::find_delimiter(too_long, ",", 1), std::length_error);
    EXPECT_EQ(utf8::reverse(longest), longest);
    EXPECT_EQ(utf8::proper(longest), tallow::proper(longest));
}

}  // namespace
}  // namespace tallow
