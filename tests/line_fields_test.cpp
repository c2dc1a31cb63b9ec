// One field of every line in one pass, against get_field line by line: every field
// number around the lines' fields, runs of every length across the 64-byte blocks and
// the 16 KiB pieces, at every alignment, with guard bytes past the output's room.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fields/kernels/field_reading.h"
#include "fields/kernels/line_fields.h"

namespace tallow::fields {
namespace {

constexpr char kGuard = '\x5a';

// What line_fields should give: get_field of each line, with the line's '\n'.
std::string by_lines(std::string_view run, char d, long n) {
    std::string out;
    std::size_t at = 0;
    while (at < run.size()) {
        std::size_t nl = run.find('\n', at);
        std::size_t end = nl == std::string_view::npos ? run.size() : nl;
        out += get_field(run.substr(at, end - at), std::string_view(&d, 1), n);
        if (nl == std::string_view::npos) break;
        out += '\n';
        at = nl + 1;
    }
    return out;
}

// Short lines of letters and delimiters, empty lines and runs of delimiters among them,
// and now and then a line longer than a block.
std::string lines_of(std::size_t len, char d, unsigned seed) {
    std::string s(len, '\0');
    unsigned x = seed * 2654435761u + 1;
    for (std::size_t i = 0; i < len; ++i) {
        x = x * 1103515245u + 12345u;
        unsigned r = (x >> 16) % 16;
        bool long_stretch = (i / 200) % 5 == 4;  // no '\n' for a while
        s[i] = r < 3 && !long_stretch ? '\n' : r < 7 ? d : static_cast<char>('a' + r);
    }
    return s;
}

void check(std::string_view run, char d, long n, std::size_t out_at) {
    std::vector<char> out(out_at + run.size() + kLineFieldsSlack + 8, kGuard);
    std::size_t wrote = line_fields(run, d, n, out.data() + out_at);
    ASSERT_EQ(std::string(out.data() + out_at, wrote), by_lines(run, d, n)) << "field " << n << ", length " << run.size();
    ASSERT_TRUE(std::all_of(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(out_at), [](char c) { return c == kGuard; }));
    ASSERT_TRUE(std::all_of(out.end() - 8, out.end(), [](char c) { return c == kGuard; })) << "written past the room";
}

TEST(LineFields, MatchesGetFieldLineByLine) {
    for (char d : {',', '\0', 'a'}) {
        const std::string source = lines_of(600, d, static_cast<unsigned>(d) + 1);
        for (std::size_t len = 0; len <= source.size(); ++len) {
            for (std::size_t in_at : {0u, 1u, 13u}) {
                std::string in(in_at, '#');
                in += source.substr(0, len);
                for (long n : {-1L, 0L, 1L, 2L, 3L, 5L, 100L}) check(std::string_view(in).substr(in_at), d, n, len % 3);
            }
        }
    }
}

TEST(LineFields, RunsAcrossPieces) {
    // lines that cross the 16 KiB pieces' edges, and a field found before a long line's end
    for (unsigned seed : {1u, 2u}) {
        const std::string run = lines_of(70000, ',', seed);
        for (long n : {1L, 2L, 4L}) check(run, ',', n, 0);
    }
    std::string one_line = std::string(20000, 'x') + "," + std::string(20000, 'y') + ",z";
    for (long n : {1L, 2L, 3L, 4L}) check(one_line, ',', n, 0);
    check(one_line + "\n\n,\n", ',', 2, 1);
}

}  // namespace
}  // namespace tallow::fields
