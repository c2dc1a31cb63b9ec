// unpack_columns over a stream of 100,000 records, against its baseline: the same stream
// read record by record with unpack (one vector of values a record), and against a plain
// copy of the stream (the floor). pack_columns back, against pack record by record.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "tallow11/tallow11.hpp"

namespace {

// Times moving whole records between a packed byte stream and decoded values, in bulk and one at a
// time. The stream is built in memory through pack, each record behind a two-byte length with the
// low byte first, and the hand-written loops here read and write that same framing. Streams,
// columns and rows are prepared before the timed loops, so only the conversion or copy is
// measured. Rates are per record and rely on each stream holding exactly this many.
constexpr int kRecords = 100000;

// A stream of records of `tmpl`: numbers from the record's number, strings of a few words.
std::string make_stream(const tallow::Template &tmpl, bool strings) {
    const char *words[] = {"london", "paris", "oslo", "", "quito", "accra"};
    std::string stream;
    for (int i = 0; i < kRecords; ++i) {
        // The 16-bit value wraps once the record number passes 32767: record 40000 stores -25536.
        std::vector<tallow::Value> values = {std::int16_t(i), std::int32_t(-i), double(i) / 3,
                                             tallow::Currency{i * 10000LL}};
        // The flag must agree with the caller's template, since these three values replace the
        // four numeric ones. Index 3 is the empty word, so some strings have no bytes.
        if (strings) values = {std::int16_t(i), std::string(words[i % 6]), std::string(words[(i / 6) % 6]) + words[i % 5]};
        std::string record = tallow::pack(tmpl, values);
        // Two bytes can carry a length of at most 65535; a 300-byte record would be prefixed with
        // 44, then 1.
        stream += static_cast<char>(record.size() & 0xFF);
        stream += static_cast<char>(record.size() >> 8);
        stream += record;
    }
    return stream;
}

// The records of a stream one by one, through unpack.
std::size_t unpack_each(const tallow::Template &tmpl, std::string_view stream) {
    std::size_t values = 0;
    // Needs both length bytes to be present, so an empty stream or a single leftover byte ends the
    // walk.
    for (std::size_t at = 0; at + 2 <= stream.size();) {
        // Going through unsigned char keeps bytes above 127 from being sign-extended into the
        // length.
        std::size_t length = static_cast<unsigned char>(stream[at]) | static_cast<std::size_t>(static_cast<unsigned char>(stream[at + 1])) << 8;
        values += tallow::unpack(tmpl, stream.substr(at + 2, length)).size();
        at += 2 + length;
    }
    return values;
}

void Columns(benchmark::State &state, const char *text, bool strings, int way) {
    tallow::Template tmpl(text);
    std::string stream = make_stream(tmpl, strings);
    for (auto _ : state) {
        if (way == 0) {
            std::string copy = stream;
            benchmark::DoNotOptimize(copy.data());
        } else if (way == 1) {
            benchmark::DoNotOptimize(tallow::unpack_columns(tmpl, stream).records);
        } else {
            benchmark::DoNotOptimize(unpack_each(tmpl, stream));
        }
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
    // Counts the length prefixes too, so all three ways report throughput over the same bytes.
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(stream.size()));
}
BENCHMARK_CAPTURE(Columns, numbers_copy_floor, "%&#@", false, 0);
BENCHMARK_CAPTURE(Columns, numbers_unpack_columns, "%&#@", false, 1);
BENCHMARK_CAPTURE(Columns, numbers_unpack_each_baseline, "%&#@", false, 2);
BENCHMARK_CAPTURE(Columns, strings_copy_floor, "%$*10$", true, 0);
BENCHMARK_CAPTURE(Columns, strings_unpack_columns, "%$*10$", true, 1);
BENCHMARK_CAPTURE(Columns, strings_unpack_each_baseline, "%$*10$", true, 2);

void PackColumns(benchmark::State &state, bool each) {
    tallow::Template tmpl("%$*10$");
    std::string stream = make_stream(tmpl, true);
    tallow::RecordColumns columns = tallow::unpack_columns(tmpl, stream);
    std::vector<std::vector<tallow::Value>> rows;
    for (std::size_t at = 0; at + 2 <= stream.size();) {
        std::size_t length = static_cast<unsigned char>(stream[at]) | static_cast<std::size_t>(static_cast<unsigned char>(stream[at + 1])) << 8;
        rows.push_back(tallow::unpack(tmpl, std::string_view(stream).substr(at + 2, length)));
        at += 2 + length;
    }
    for (auto _ : state) {
        if (!each) {
            benchmark::DoNotOptimize(tallow::pack_columns(tmpl, columns).size());
            continue;
        }
        // Starts empty in every iteration, so the cost of growing the output is part of the
        // baseline's time.
        std::string out;
        for (const auto &row : rows) {
            std::string record = tallow::pack(tmpl, row);
            out += static_cast<char>(record.size() & 0xFF);
            out += static_cast<char>(record.size() >> 8);
            out += record;
        }
        benchmark::DoNotOptimize(out.size());
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK_CAPTURE(PackColumns, pack_columns, false);
BENCHMARK_CAPTURE(PackColumns, pack_each_baseline, true);

}  // namespace
