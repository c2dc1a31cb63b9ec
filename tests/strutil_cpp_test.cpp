// The string utilities of the C++ interface: the interface's own rules over the kernels
// (the length limit, the export's null result as the empty string) and the prepared
// forms that apply one set or translation to many strings.
#include <gtest/gtest.h>

#include <climits>
#include <stdexcept>
#include <string>
#include <vector>

#include "tallow11/tallow11.hpp"

namespace tallow {
namespace {

using namespace std::string_literals;

const std::string kLongest(65535, 'x');
const std::string kTooLong(65536, 'x');

// Every function refuses an input of more than 65535 bytes in any argument, and takes
// one of exactly 65535.
TEST(StrutilCpp, InputsOverTheLimitThrowLengthError) {
    struct Case {
        const char *name;
        std::string (*call)(const std::string &arg);
    } cases[] = {
        {"trim", [](const std::string &a) { return trim(a); }},
        {"proper", [](const std::string &a) { return proper(a); }},
        {"reverse", [](const std::string &a) { return reverse(a); }},
        {"ljustify text", [](const std::string &a) { return ljustify(a, 3); }},
        {"rjustify fill", [](const std::string &a) { return rjustify("ab", 3, a); }},
        {"cjustify text", [](const std::string &a) { return cjustify(a, 3, "*"); }},
        {"strip_out text", [](const std::string &a) { return strip_out(a, "x"); }},
        {"strip_out set", [](const std::string &a) { return strip_out("abc", a); }},
        {"leave_only text", [](const std::string &a) { return leave_only(a, "x"); }},
        {"leave_only set", [](const std::string &a) { return leave_only("abc", a); }},
        {"translate text", [](const std::string &a) { return translate(a, "x", "y"); }},
        {"translate from", [](const std::string &a) { return translate("abc", a, a); }},
        {"translate to", [](const std::string &a) { return translate("abc", "", a); }},
        {"CharFilter set", [](const std::string &a) { return CharFilter(a, CharFilter::Mode::StripOut).apply("x"); }},
        {"CharFilter text", [](const std::string &a) { return CharFilter("x", CharFilter::Mode::LeaveOnly).apply(a); }},
        {"Translation from", [](const std::string &a) { return Translation(a, "y").apply("x"); }},
        {"Translation text", [](const std::string &a) { return Translation("x", "y").apply(a); }},
    };
    for (const Case &c : cases) {
        EXPECT_THROW(c.call(kTooLong), std::length_error) << c.name;
        EXPECT_NO_THROW(c.call(kLongest)) << c.name;
    }
}

// A width whose magnitude passes 65535 would make a result over the limit: refused, not
// cut. Widths are taken at full width: 40000 is a field of 40000 bytes, not a negative
// 16-bit width.
TEST(StrutilCpp, WidthsOverTheLimitThrowLengthError) {
    for (int width : {65536, -65536, 100000, INT_MAX, INT_MIN}) {
        EXPECT_THROW(ljustify("ab", width), std::length_error) << width;
        EXPECT_THROW(rjustify("ab", width, "*"), std::length_error) << width;
        EXPECT_THROW(cjustify("", width, ""), std::length_error) << width;
    }
    EXPECT_EQ(ljustify("ab", 65535, "*"), "ab" + std::string(65533, '*'));
    EXPECT_EQ(rjustify("ab", -65535, "*"), std::string(65533, '*') + "ab");
    EXPECT_EQ(cjustify("ab", 40000, "*").size(), 40000u);
    EXPECT_EQ(ljustify("ab", -32768).size(), 32768u);
}

TEST(StrutilCpp, NullResultsAreEmptyStrings) {
    EXPECT_EQ(translate("abc", "abc", "xy"), "") << "sets of different lengths";
    EXPECT_EQ(translate("", "a", "bc"), "");
    EXPECT_EQ(trim("   "), "");
    EXPECT_EQ(trim(""), "");
    EXPECT_EQ(ljustify("abc", 0, "*"), "");
    EXPECT_EQ(leave_only("abc", ""), "");
    EXPECT_EQ(strip_out("abc", "cab"), "");
    EXPECT_EQ(reverse(""), "");
    EXPECT_EQ(proper(""), "");
}

// The defaults and results as the exports give them (the exports' own tests hold the
// full tables; the differential fuzz target compares the two over generated inputs).
TEST(StrutilCpp, ResultsOfTheKernels) {
    EXPECT_EQ(trim("  a   b  c "), "a b c");
    EXPECT_EQ(proper("hELLO wORLD"), "Hello World");
    EXPECT_EQ(reverse("a\0b"s), "b\0a"s);
    EXPECT_EQ(ljustify("ab", 5), "ab   ") << "the fill defaults to a space";
    EXPECT_EQ(rjustify("ab", 5, ""), "   ab") << "an empty fill is a space";
    EXPECT_EQ(cjustify("ab", 5, "*x"), "*ab**");
    EXPECT_EQ(rjustify("abcdef", -4, "*"), "cdef");
    EXPECT_EQ(strip_out("a-b-c", "-"), "abc");
    EXPECT_EQ(leave_only("x1y22z", "12"), "122");
    EXPECT_EQ(translate("ab", "ab", "ba"), "ba");
    EXPECT_EQ(translate("a", "aa", "xy"), "x");
}

// The prepared forms give what their functions give, for texts of every length around
// the one where the functions switch from scanning the set to a table, and append
// without touching what `out` held.
TEST(StrutilCpp, PreparedFormsMatchTheirFunctions) {
    const std::string sets[] = {"", "a", "-", "aab", "\0\xff"s, "word"};
    std::vector<std::string> texts = {"", "a", "a-b-c", "\0a\xff-"s};
    for (std::size_t len : {15u, 16u, 17u, 31u, 100u, 4096u}) {
        std::string t;
        for (std::size_t i = 0; i < len; ++i) t += "ab-\0\xffw o"s[i % 8];
        texts.push_back(t);
    }
    for (const std::string &set : sets) {
        CharFilter strip(set, CharFilter::Mode::StripOut), keep(set, CharFilter::Mode::LeaveOnly);
        Translation swap(set, std::string(set.rbegin(), set.rend())), unequal(set, set + "x");
        EXPECT_TRUE(swap.valid());
        EXPECT_FALSE(unequal.valid());
        for (const std::string &text : texts) {
            EXPECT_EQ(strip.apply(text), strip_out(text, set)) << set << " / " << text.size();
            EXPECT_EQ(keep.apply(text), leave_only(text, set)) << set << " / " << text.size();
            std::string expected = translate(text, set, std::string(set.rbegin(), set.rend()));
            EXPECT_EQ(swap.apply(text), expected);
            EXPECT_EQ(unequal.apply(text), "");

            std::string out = "head|";
            strip.apply(text, out);
            keep.apply(text, out);
            swap.apply(text, out);
            unequal.apply(text, out);
            EXPECT_EQ(out, "head|" + strip_out(text, set) + leave_only(text, set) + expected);

            std::vector<char> buffer(text.size() + 1, '#');
            std::size_t n = keep.apply(text, buffer.data());
            EXPECT_EQ(std::string(buffer.data(), n), leave_only(text, set));
            EXPECT_EQ(buffer.back(), '#') << "nothing written past s.size() bytes";
            EXPECT_EQ(swap.apply(text, buffer.data()), text.size());
            EXPECT_EQ(std::string(buffer.data(), text.size()), expected);
            EXPECT_EQ(unequal.apply(text, buffer.data()), 0u);
        }
    }
}

// The prepared forms filter and translate in place (`out` is s.data() itself), for every
// length from none to past several vector blocks, so that each block and each tail is
// read before it is overwritten.
TEST(StrutilCpp, PreparedFormsApplyInPlace) {
    CharFilter strip("-\0 "s, CharFilter::Mode::StripOut), keep("ab\xff"s, CharFilter::Mode::LeaveOnly);
    Translation swap("ab-\xff"s, "ba+\0"s);
    for (std::size_t len = 0; len <= 1000; ++len) {
        std::string text;
        for (std::size_t i = 0; i < len; ++i) text += "ab-\0\xffw oaa--bb"s[(i * 7 + i / 5) % 14];
        std::string buffer = text;
        std::size_t n = strip.apply(buffer, buffer.data());
        EXPECT_EQ(buffer.substr(0, n), strip_out(text, "-\0 "s)) << len;
        buffer = text;
        n = keep.apply(buffer, buffer.data());
        EXPECT_EQ(buffer.substr(0, n), leave_only(text, "ab\xff"s)) << len;
        buffer = text;
        EXPECT_EQ(swap.apply(buffer, buffer.data()), len);
        EXPECT_EQ(buffer, translate(text, "ab-\xff"s, "ba+\0"s)) << len;
    }
}

// A prepared form is a value: a copy works on its own after the original is gone.
TEST(StrutilCpp, PreparedFormsCopy) {
    std::vector<CharFilter> filters;
    std::vector<Translation> translations;
    {
        CharFilter digits("0123456789", CharFilter::Mode::LeaveOnly);
        Translation upper("abc", "ABC");
        filters.push_back(digits);
        translations.push_back(upper);
    }
    EXPECT_EQ(filters[0].apply("tel: 555-0199"), "5550199");
    EXPECT_EQ(translations[0].apply("aabbcc-d"), "AABBCC-d");
}

}  // namespace
}  // namespace tallow
