// The string utility kernels' vector paths against plain byte loops, at every length
// around their block sizes and every alignment of input and output, with guard bytes
// that show any write past the result's room.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "strutil/kernels/char_set.h"
#include "strutil/kernels/filter.h"
#include "strutil/kernels/proper.h"
#include "strutil/kernels/reverse.h"
#include "strutil/kernels/translate.h"

namespace tallow::strutil {
namespace {

using namespace std::string_literals;

constexpr char kGuard = '\x5a';

// A text of `len` bytes drawn from `alphabet`, varied enough that 16-byte blocks hold
// all members, none, and every mix between.
std::string text_of(std::size_t len, const std::string &alphabet, unsigned seed) {
    std::string s(len, '\0');
    unsigned x = seed * 2654435761u + 1;
    for (std::size_t i = 0; i < len; ++i) {
        x = x * 1103515245u + 12345u;
        // runs of one byte now and then, so that whole blocks fall on one side
        std::size_t pick = (i / 24) % 3 == 0 ? (i / 24) % alphabet.size() : (x >> 16) % alphabet.size();
        s[i] = alphabet[pick];
    }
    return s;
}

std::string every_byte() {
    std::string all(256, '\0');
    for (int i = 0; i < 256; ++i) all[static_cast<std::size_t>(i)] = static_cast<char>(i);
    return all;
}

// Calls `check(input, out)` for every length up to `max_len` and every offset of the
// input and the output up to 16, over a copy of `source` placed at that offset.
template <class Check>
void every_length_and_alignment(const std::string &source, std::size_t max_len, Check check) {
    for (std::size_t len = 0; len <= std::min(max_len, source.size()); ++len) {
        for (std::size_t in_at : {0u, 1u, 7u, 15u}) {
            for (std::size_t out_at : {0u, 3u, 16u}) {
                std::string in(in_at, '#');
                in += source.substr(0, len);
                std::vector<char> out(out_at + len + 32, kGuard);
                check(std::string_view(in).substr(in_at), out.data() + out_at, len);
                ASSERT_TRUE(std::all_of(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(out_at),
                                        [](char c) { return c == kGuard; }))
                    << "written before the output at length " << len;
                ASSERT_TRUE(std::all_of(out.begin() + static_cast<std::ptrdiff_t>(out_at + len), out.end(),
                                        [](char c) { return c == kGuard; }))
                    << "written past the input's length " << len;
            }
        }
    }
}

TEST(StrutilKernels, GatherMatchesAByteLoop) {
    const std::string sets[] = {"", "a", "w", "wo", "word", "\0"s, "\xff", "\x80\x7f", every_byte(),
                                every_byte().substr(128), every_byte().substr(0, 128), "aeiou\x90\xa0\xb0\xc0 "};
    const std::string alphabets[] = {"word ", "ab", every_byte(), "\x80\xff\x7f\0"s};
    for (const std::string &set : sets) {
        ByteSet members = make_byte_set(set), others = complement(members);
        for (const std::string &alphabet : alphabets) {
            std::string source = text_of(200, alphabet, static_cast<unsigned>(set.size()));
            every_length_and_alignment(source, 80, [&](std::string_view s, char *out, std::size_t len) {
                for (bool keep : {true, false}) {
                    std::string expected;
                    for (char c : s)
                        if ((set.find(c) != std::string::npos) == keep) expected += c;
                    std::size_t m = gather_members(s, keep ? members : others, out);
                    ASSERT_EQ(std::string(out, m), expected) << "set of " << set.size() << ", length " << len;
                    std::fill(out, out + len, kGuard);  // scratch after the result is allowed
                }
            });
        }
    }
}

TEST(StrutilKernels, TranslateMatchesAByteLoop) {
    const std::string all = every_byte();
    struct Case {
        std::string from, to;
    } cases[] = {
        {"", ""},
        {"abc", "abc"},                                   // no pair changes a byte
        {"a", "b"},
        {"ab", "ba"},                                     // a swap
        {"abcabc", "xyzXYZ"},                             // later occurrences never choose
        {"\0\xff\x80"s, "\xff\0\x01"s},
        {"ab", "ac"},                                     // a row where one byte stays
        {"abcdefgh", "hgfedcba"},                         // one row of the map changes
        {"\x01\x11\x21\x31\x41\x51\x61\x71"s, "\x02\x12\x22\x32\x42\x52\x62\x72"s},  // eight rows
        {"\x01\x11\x21\x31\x41\x51\x61\x71\x81"s, "\x02\x12\x22\x32\x42\x52\x62\x72\x82"s},  // nine
        {"\x0f\x1f\x2f\x3f\x4f\x5f\x6f\x7f\x8f\x9f\xaf\xbf\xcf\xdf\xef\xff"s, "0123456789abcdef"},  // all sixteen
        {all, std::string(all.rbegin(), all.rend())},
    };
    for (const Case &c : cases) {
        ByteMap map = make_byte_map(c.from, c.to);
        std::string source = text_of(200, "abcdefghijklmnopq\0\xff\x80 \x01\x11\x41\x81\x0f\xaf"s,
                                     static_cast<unsigned>(c.from.size()));
        every_length_and_alignment(source, 80, [&](std::string_view s, char *out, std::size_t len) {
            std::string expected(s);
            for (char &ch : expected) {
                std::size_t p = c.from.find(ch);
                if (p != std::string::npos) ch = c.to[p];
            }
            translate_bytes(s, map, out);
            ASSERT_EQ(std::string(out, len), expected) << c.from << ", length " << len;
        });
    }
}

TEST(StrutilKernels, ReverseMatchesReverseCopy) {
    std::string source = text_of(300, every_byte(), 7);
    every_length_and_alignment(source, 140, [&](std::string_view s, char *out, std::size_t len) {
        reverse_bytes(s, out);
        ASSERT_EQ(std::string(out, len), std::string(s.rbegin(), s.rend())) << "length " << len;
    });
}

TEST(StrutilKernels, ProperMatchesAByteLoop) {
    // letters of both cases, every separator, neutral bytes (digits, marks, high bytes)
    const std::string words = "aZbYc. ,;/\t\n\r1-'\x80\xe9zA"s;
    for (const std::string &source : {text_of(400, words, 3), text_of(400, "aB 1"s, 5), text_of(400, every_byte(), 9)}) {
        every_length_and_alignment(source, 200, [&](std::string_view s, char *out, std::size_t len) {
            std::string expected(len, '\0');
            proper_case_plain(s, expected.data());
            proper_case(s, out);
            ASSERT_EQ(std::string(out, len), expected) << "length " << len;
        });
    }
    // A word's state carried over long neutral runs across blocks, and in place.
    for (std::string s : {"a" + std::string(130, '1') + "b" + std::string(70, '-') + "C",
                          " " + std::string(130, '1') + "b" + std::string(63, '.') + "Cd",
                          std::string(64, 'x') + "Y" + std::string(64, ' ') + "zZ"}) {
        std::string expected(s.size(), '\0');
        proper_case_plain(s, expected.data());
        proper_case(s, s.data());
        EXPECT_EQ(s, expected);
    }
    std::string s = "a" + std::string(130, '1') + "b";
    proper_case(s, s.data());
    EXPECT_EQ(s, "A" + std::string(130, '1') + "b");
}

}  // namespace
}  // namespace tallow::strutil
