// The occurrence scans of every kind this processor runs (portable, SSE2, AVX2) find,
// count and replace what a plain left-to-right loop does, on texts whose occurrences straddle the edges
// of 16- and 32-byte vectors, overlap themselves, or stand at the very end.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fields/kernels/limits.h"
#include "fields/kernels/occurrence_scan.h"
#include "fields/kernels/scan_dispatch.h"
#include "fields/kernels/scan_variants.h"

namespace tallow {
namespace {

using namespace std::string_literals;

// The occurrences from the left without overlap, by the plain loop.
std::vector<std::size_t> plain_occurrences(std::string_view t, std::string_view p) {
    std::vector<std::size_t> found;
    for (std::size_t at = 0; at + p.size() <= t.size();) {
        if (t.substr(at, p.size()) == p) {
            found.push_back(at);
            at += p.size();
        } else {
            ++at;
        }
    }
    return found;
}

std::vector<const fields::ScanVariant *> variants() {
    std::vector<const fields::ScanVariant *> all = {&fields::portable_scan()};
    if (fields::sse2_scan() != nullptr) all.push_back(fields::sse2_scan());
    if (fields::avx2_scan() != nullptr) all.push_back(fields::avx2_scan());
    return all;
}

std::string repeated(std::string_view unit, std::size_t times) {
    std::string out;
    while (times-- > 0) out += unit;
    return out;
}

TEST(FieldScan, EveryVariantKeepsTheLeftmostNonOverlappingRule) {
    struct Case {
        std::string text, pattern;
    } cases[] = {
        {std::string(70, ':'), "::"},
        {std::string(70, ':'), ":::"},
        {std::string(33, ':') + "x" + std::string(31, ':'), "::"},
        {repeated("a", 63) + "b", "aab"},
        {repeated("abc", 30), "abcabcabc"},        // a long pattern that overlaps itself
        {repeated("abc", 30), "abcabcabca"},
        {repeated("ab", 40) + "x", repeated("ab", 10) + "x"},
        {repeated("field,", 20), ","},
        {repeated("x<|>", 20), "<|>"},
        {repeated("\0\0x"s, 25), "\0\0"s},
        {repeated("\xff\x80", 40), "\x80\xff"},     // bytes above 0x7F compare as bytes
        {std::string(47, 'q') + "needle", "needle"},
        {std::string(31, 'q') + ",", ","},         // at the last byte of a vector's reach
        {"short", "longer than the text"},
        {std::string(100, 'a'), std::string(100, 'a')},
        {std::string(99, 'a'), std::string(100, 'a')},
        {repeated("aba", 30), "aba"},
        {repeated("x,", 30), ","},                 // replaced by more or fewer bytes than one
    };
    for (const fields::ScanVariant *scan : variants()) {
        for (const Case &c : cases) {
            for (std::size_t align = 0; align < 32; ++align) {
                for (std::size_t len : {c.text.size(), c.text.size() - c.text.size() / 3, std::size_t{17}, std::size_t{33}}) {
                    len = std::min(len, c.text.size());
                    // A buffer of exactly the text's bytes, so that a read past its end is caught.
                    auto buffer = std::make_unique<char[]>(align + len);
                    std::memcpy(buffer.get() + align, c.text.data(), len);
                    const char *t = buffer.get() + align;
                    std::vector<std::size_t> found = plain_occurrences({t, len}, c.pattern);
                    SCOPED_TRACE(std::string(scan->name) + " «" + c.pattern + "» in " + std::to_string(len) + " bytes at +" +
                                 std::to_string(align));
                    // The pattern too lies in a buffer of exactly its bytes.
                    std::size_t m = c.pattern.size();
                    auto pattern = std::make_unique<char[]>(m);
                    std::memcpy(pattern.get(), c.pattern.data(), m);
                    const char *p = pattern.get();
                    EXPECT_EQ(scan->find(t, len, p, m), found.empty() ? fields::npos : found[0]);
                    EXPECT_EQ(scan->count(t, len, p, m), found.size());
                    for (std::size_t k = 1; k <= found.size() + 1; ++k)
                        EXPECT_EQ(scan->nth(t, len, p, m, k), k <= found.size() ? found[k - 1] : fields::npos) << "k " << k;
                    // Field k: from the end of occurrence k - 1 up to the next one, or the end.
                    for (std::size_t k = 1; k <= found.size() + 2; ++k) {
                        fields::FieldSpan f = scan->field(t, len, p, m, k);
                        if (k - 1 > found.size()) {
                            EXPECT_EQ(f.start, fields::npos) << "field " << k;
                            continue;
                        }
                        EXPECT_EQ(f.start, k == 1 ? 0 : found[k - 2] + m) << "field " << k;
                        EXPECT_EQ(f.stop, k - 1 < found.size() ? found[k - 1] : len) << "field " << k;
                    }
                    for (std::string with : {""s, ";"s, "<=>"s}) {
                        std::string expected;
                        std::size_t from = 0;
                        for (std::size_t at : found) expected.append(t + from, at - from).append(with), from = at + m;
                        expected.append(t + from, len - from);
                        auto out = std::make_unique<char[]>(expected.size());
                        scan->replace(t, len, p, m, with.data(), with.size(), out.get());
                        EXPECT_EQ(std::string(out.get(), expected.size()), expected) << "replaced by «" << with << "»";
                    }
                }
            }
        }
    }
}

TEST(FieldScan, TheLongestStringsAreScannedToTheirLastByte) {
    std::string text(65535, 'x');
    text[65534] = ',';
    text[0] = ',';
    std::string tail3(65535, 'x');
    tail3.replace(65532, 3, "<|>");
    for (const fields::ScanVariant *scan : variants()) {
        EXPECT_EQ(scan->count(text.data(), text.size(), ",", 1), 2u) << scan->name;
        EXPECT_EQ(scan->nth(text.data(), text.size(), ",", 1, 2), 65534u) << scan->name;
        EXPECT_EQ(scan->find(tail3.data(), tail3.size(), "<|>", 3), 65532u) << scan->name;
        EXPECT_EQ(scan->count(tail3.data(), tail3.size(), "<|>", 3), 1u) << scan->name;
        EXPECT_EQ(scan->count(std::string(65535, ',').data(), 65535, ",", 1), 65535u) << scan->name;
        fields::FieldSpan second = scan->field(text.data(), text.size(), ",", 1, 2);
        EXPECT_EQ(second.start, 1u) << scan->name;
        EXPECT_EQ(second.stop, 65534u) << scan->name;
        fields::FieldSpan last = scan->field(text.data(), text.size(), ",", 1, 3);
        EXPECT_EQ(last.start, 65535u) << scan->name;
        EXPECT_EQ(last.stop, 65535u) << scan->name;
        EXPECT_EQ(scan->field(text.data(), text.size(), ",", 1, 4).start, fields::npos) << scan->name;
        EXPECT_EQ(scan->field(tail3.data(), tail3.size(), "<|>", 3, 2).start, 65535u) << scan->name;
    }
}

TEST(FieldScan, TheWidestScanIsChosen) {
    const fields::ScanVariant *widest = fields::avx2_scan() != nullptr ? fields::avx2_scan() : fields::sse2_scan();
    if (widest == nullptr) widest = &fields::portable_scan();
    EXPECT_EQ(&fields::chosen_scan(), widest);
    // The kernels call through the same table once they have scanned.
    EXPECT_EQ(fields::count_occurrences("a,b", ","), 1u);
    EXPECT_EQ(&fields::scan(), widest);
}

}  // namespace
}  // namespace tallow
