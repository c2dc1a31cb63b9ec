// The CSV reader and writer: quoting, line ends, buffers that end inside a record, the
// malformed forms and where they are reported, and the writer's output read back.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "text/csv.h"

namespace {

using tallow::text::CsvFault;
using tallow::text::CsvReader;
using tallow::text::CsvRecord;
using Records = std::vector<std::vector<std::string>>;

// Every record of a whole input; the fault's offset and reason when one is malformed.
Records read_all(std::string_view input, char delimiter = ',', CsvFault *fault = nullptr) {
    CsvReader reader(input, true, delimiter);
    CsvRecord record;
    CsvFault f;
    Records out;
    for (;;) {
        CsvReader::Status s = reader.next(record, f);
        if (s == CsvReader::Status::End) return out;
        if (s == CsvReader::Status::Malformed) {
            if (fault != nullptr) *fault = f;
            out.push_back({"MALFORMED"});
            return out;
        }
        EXPECT_EQ(s, CsvReader::Status::Record);
        out.emplace_back(record.fields.begin(), record.fields.end());
    }
}

// The same input fed as a stream: buffers cut at `cut` bytes, each record that runs to a
// buffer's end read again from a larger one, as the tool's blocks do.
Records read_in_pieces(std::string_view input, std::size_t cut, char delimiter = ',') {
    Records out;
    std::size_t start = 0, stop = std::min(input.size(), cut);
    CsvRecord record;
    CsvFault f;
    for (;;) {
        const bool last = stop == input.size();
        CsvReader reader(input.substr(start, stop - start), last, delimiter);
        for (;;) {
            CsvReader::Status s = reader.next(record, f);
            if (s == CsvReader::Status::Record) {
                out.emplace_back(record.fields.begin(), record.fields.end());
                continue;
            }
            if (s == CsvReader::Status::End) return out;
            if (s == CsvReader::Status::Malformed) return out.push_back({"MALFORMED"}), out;
            break;  // More
        }
        start += reader.pos();
        stop = std::min(input.size(), std::max(stop, start) + cut);
    }
}

std::string write_all(const Records &records, char delimiter = ',') {
    std::string out;
    for (const auto &r : records) {
        std::vector<std::string_view> views(r.begin(), r.end());
        tallow::text::append_csv_record(out, views, delimiter);
        out += '\n';
    }
    return out;
}

TEST(CsvReader, ReadsRfc4180Forms) {
    struct Case {
        std::string input;
        Records want;
    } cases[] = {
        {"", {}},
        {"a,b,c\n", {{"a", "b", "c"}}},
        {"a,b,c", {{"a", "b", "c"}}},                          // no line end at the end
        {"a,b\r\nc,d\r\n", {{"a", "b"}, {"c", "d"}}},          // CRLF
        {"\"a,b\",c\n", {{"a,b", "c"}}},                       // delimiter inside quotes
        {"\"say \"\"hi\"\"\",x\n", {{"say \"hi\"", "x"}}},    // doubled quotes
        {"\"line\nbreak\",\"cr\r\nlf\"\n", {{"line\nbreak", "cr\r\nlf"}}},
        {"\"\",\"\"\n", {{"", ""}}},                           // empty quoted fields
        {",\n", {{"", ""}}},
        {"\n", {{""}}},                                        // an empty line: one empty field
        {"a\n\nb\n", {{"a"}, {""}, {"b"}}},
        {"a,\n", {{"a", ""}}},
        {"a\"b,c\"\n", {{"a\"b", "c\""}}},                    // a quote inside an unquoted field is a byte
        {"a\rb,c\n", {{"a\rb", "c"}}},                         // a CR that ends no line is a byte
        {std::string("z\0y,\"\0\"\n", 8), {{std::string("z\0y", 3), std::string("\0", 1)}}},
        {"\"\"\"\"\n", {{"\""}}},
        {"\"a\"", {{"a"}}},
        {"\"a\"\r\n", {{"a"}}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(read_all(c.input), c.want) << testing::PrintToString(c.input);
        for (std::size_t cut : {1u, 2u, 3u, 7u, 64u})
            EXPECT_EQ(read_in_pieces(c.input, cut), c.want) << testing::PrintToString(c.input) << " cut " << cut;
    }
}

TEST(CsvReader, AnyOneByteDelimiter) {
    EXPECT_EQ(read_all("a;\"b;c\";d\n", ';'), (Records{{"a", "b;c", "d"}}));
    EXPECT_EQ(read_all("a\tb,c\n", '\t'), (Records{{"a", "b,c"}}));
    EXPECT_EQ(read_all(std::string("a\0b\n", 4), '\0'), (Records{{"a", "b"}}));
}

TEST(CsvReader, MalformedFormsNameTheirByte) {
    struct Case {
        std::string input;
        std::size_t offset;
        std::string reason;
    } cases[] = {
        {"\"ab\"c,d\n", 4, "a closing quote is followed by 'c', not by the delimiter or a line end"},
        {"x\n\"ab\" ,d\n", 6, "a closing quote is followed by ' ', not by the delimiter or a line end"},
        {"\"ab\"\rx\n", 4, "a closing quote is followed by byte 0x0D, not by the delimiter or a line end"},
        {"\"ab\"\r", 4, "a closing quote is followed by byte 0x0D, not by the delimiter or a line end"},
        {"a,\"open\n", 2, "a quoted field is still open at the end of the input"},
        {"\"", 0, "a quoted field is still open at the end of the input"},
        {"\"a\"\"", 0, "a quoted field is still open at the end of the input"},
    };
    for (const Case &c : cases) {
        CsvFault fault;
        Records got = read_all(c.input, ',', &fault);
        ASSERT_FALSE(got.empty()) << c.input;
        EXPECT_EQ(got.back(), std::vector<std::string>{"MALFORMED"}) << c.input;
        EXPECT_EQ(fault.offset, c.offset) << c.input;
        EXPECT_EQ(fault.reason, c.reason) << c.input;
    }
}

TEST(CsvReader, RecordBoundsExcludeTheLineEnd) {
    std::string input = "a,b\r\n\"c\nd\"\n";
    CsvReader reader(input, true);
    CsvRecord r;
    CsvFault f;
    ASSERT_EQ(reader.next(r, f), CsvReader::Status::Record);
    EXPECT_EQ(input.substr(r.begin, r.end - r.begin), "a,b");
    ASSERT_EQ(reader.next(r, f), CsvReader::Status::Record);
    EXPECT_EQ(input.substr(r.begin, r.end - r.begin), "\"c\nd\"");
    EXPECT_EQ(reader.pos(), input.size());
}

TEST(CsvWriter, QuotesOnlyWhatMust) {
    EXPECT_EQ(write_all({{"a", "b c", ""}}), "a,b c,\n");
    EXPECT_EQ(write_all({{"a,b", "q\"q", "cr\r", "lf\n"}}), "\"a,b\",\"q\"\"q\",\"cr\r\",\"lf\n\"\n");
    EXPECT_EQ(write_all({{""}}), "\"\"\n");  // not an empty line
    EXPECT_EQ(write_all({{"", ""}}), ",\n");
    EXPECT_EQ(write_all({{"a;b", "c,d"}}, ';'), "\"a;b\";c,d\n");
    EXPECT_EQ(write_all({{std::string(100, 'x') + ","}}), "\"" + std::string(100, 'x') + ",\"\n");
}

// Random records of the bytes that matter, written and read back, whole and in pieces.
TEST(CsvWriter, WhatItWritesReadsBack) {
    std::mt19937 rng(23);
    const std::string alphabet = std::string("ab,;\"\r\n \0", 9);
    for (int round = 0; round < 300; ++round) {
        const char delimiter = round % 3 == 0 ? ';' : ',';
        Records records(1 + rng() % 6);
        for (auto &r : records) {
            r.resize(1 + rng() % 5);
            for (auto &f : r) {
                std::size_t len = rng() % 4 == 0 ? rng() % 150 : rng() % 6;
                for (std::size_t i = 0; i < len; ++i) f += alphabet[rng() % alphabet.size()];
            }
        }
        std::string text = write_all(records, delimiter);
        ASSERT_EQ(read_all(text, delimiter), records) << testing::PrintToString(text);
        ASSERT_EQ(read_in_pieces(text, 1 + rng() % 80, delimiter), records) << testing::PrintToString(text);
    }
}

TEST(CsvScan, NamesTheScanInUse) {
    std::string name = tallow::text::csv_scan_name();
    EXPECT_TRUE(name == "avx2" || name == "sse2" || name == "portable") << name;
}

}  // namespace
