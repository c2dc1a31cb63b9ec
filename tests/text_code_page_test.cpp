// Code pages through iconv: legacy bytes to UTF-8 and back, every byte of a single-byte
// code page round-tripping, and the offset of what a code page cannot convert.
#include <gtest/gtest.h>

#include <string>

#include "text/code_page.h"

namespace tallow::text {
namespace {

TEST(CodePage, LegacyTextToUtf8AndBack) {
    struct Case {
        const char *name;
        std::string legacy, utf8;
    } cases[] = {
        {"CP1252", "caf\xe9 \x80" "5 \x93q\x94", "café €5 “q”"},
        {"ISO-8859-1", "na\xefve \xa9", "naïve ©"},
        {"cp437", "\xab\xa4", "½ñ"},
        {"UTF-8", "h\xc3\xa9", "hé"},
        {"CP1252", "", ""},
    };
    for (const Case &c : cases) {
        CodePage page(c.name);
        EXPECT_EQ(page.to_utf8(c.legacy), c.utf8) << c.name;
        EXPECT_EQ(page.from_utf8(c.utf8), c.legacy) << c.name;
    }
}

// Every byte of ISO-8859-1 is a character: all 256 round-trip.
TEST(CodePage, EveryLatin1ByteRoundTrips) {
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    CodePage page("ISO-8859-1");
    std::string utf8 = page.to_utf8(all);
    EXPECT_EQ(utf8.size(), 128u + 2 * 128u);
    EXPECT_EQ(page.from_utf8(utf8), all);
}

TEST(CodePage, WhatCannotBeConvertedIsNamedWithItsOffset) {
    CodePage cp1252("CP1252");
    try {
        cp1252.to_utf8("ab\x81");  // 0x81 is undefined in CP1252
        ADD_FAILURE() << "no error";
    } catch (const CodePageError &e) {
        EXPECT_EQ(e.offset(), 2u);
        EXPECT_NE(std::string(e.what()).find("CP1252"), std::string::npos) << e.what();
    }
    try {
        CodePage("ISO-8859-1").from_utf8("x€");
        ADD_FAILURE() << "no error";
    } catch (const CodePageError &e) {
        EXPECT_EQ(e.offset(), 1u);
    }
    try {
        cp1252.from_utf8("ok\xed\xa0\x80");  // a surrogate is no UTF-8
        ADD_FAILURE() << "no error";
    } catch (const CodePageError &e) {
        EXPECT_EQ(e.offset(), 2u);
    }
    EXPECT_THROW(CodePage("UTF-8").to_utf8("\xe2\x82"), CodePageError);  // cut short
    // the page stays usable after a failure
    EXPECT_EQ(cp1252.to_utf8("\xe9"), "é");
}

TEST(CodePage, UnknownNamesAreRefused) {
    EXPECT_THROW(CodePage("NO-SUCH-PAGE"), UnknownCodePage);
    CodePage moved = CodePage("CP1252");
    CodePage other("UTF-8");
    other = std::move(moved);
    EXPECT_EQ(other.name(), "CP1252");
    EXPECT_EQ(other.to_utf8("\x80"), "€");
}

}  // namespace
}  // namespace tallow::text
