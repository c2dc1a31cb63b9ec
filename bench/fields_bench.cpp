// Delimited fields on a CSV-like line: reading one field, putting one, replacing every
// delimiter. The line has `range(0)` fields of about 8 bytes; the field worked on is the
// middle one. Each operation runs twice: through its export (host strings in, a host
// string made and freed) and through the C++ interface (the kernel on the program's own
// bytes; a view for a field, a std::string for an edit).
#include <benchmark/benchmark.h>

#include <string>

#include "tallow11/tallow11.h"
#include "tallow11/tallow11.hpp"

namespace {

// A line of `fields` fields such as "field17,", without a trailing delimiter.
std::string csv_line(long fields) {
    std::string line;
    for (long k = 1; k <= fields; ++k) line += (k > 1 ? "," : "") + ("field" + std::to_string(k));
    return line;
}

struct Line {
    explicit Line(long fields)
        : text(csv_line(fields)), source(tallow_str_new(text.data(), text.size())), comma(tallow_str_new(",", 1)),
          tab(tallow_str_new("\t", 1)), bars(tallow_str_new(" | ", 3)), value(tallow_str_new("new value", 9)), middle(static_cast<int16_t>(fields / 2 + 1)) {}
    ~Line() {
        for (HostString h : {source, comma, tab, bars, value}) tallow_str_free(h);
    }
    Line(const Line &) = delete;
    Line &operator=(const Line &) = delete;
    std::string text;
    HostString source, comma, tab, bars, value;
    int16_t middle;
};

HostString get_middle(const Line &l) { return DS_GETFIELD(l.source, l.comma, &l.middle); }
HostString put_middle(const Line &l) { return DS_PUTFIELD(l.source, l.comma, &l.middle, l.value); }
HostString commas_to_tabs(const Line &l) { return DS_REPLACEDLMS(l.source, l.comma, l.tab); }
HostString commas_to_bars(const Line &l) { return DS_REPLACEDLMS(l.source, l.comma, l.bars); }

// One call of `op` on the line per iteration, its result freed.
void BM_Line(benchmark::State &state, HostString (*op)(const Line &)) {
    Line line(state.range(0));
    for (auto _ : state) {
        HostString r = op(line);
        benchmark::DoNotOptimize(r);
        tallow_str_free(r);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(line.text.size()));
}

BENCHMARK_CAPTURE(BM_Line, GetField, get_middle)->Arg(8)->Arg(16)->Arg(256)->Arg(4096);
BENCHMARK_CAPTURE(BM_Line, PutField, put_middle)->Arg(8)->Arg(16)->Arg(256)->Arg(4096);
BENCHMARK_CAPTURE(BM_Line, ReplaceDelimiters, commas_to_tabs)->Arg(8)->Arg(16)->Arg(256)->Arg(4096);
BENCHMARK_CAPTURE(BM_Line, ReplaceDelimitersWider, commas_to_bars)->Arg(8)->Arg(16)->Arg(256)->Arg(4096);

// The same operations through the C++ interface.
std::string_view cpp_get_middle(const Line &l) { return tallow::field(l.text, ",", l.middle); }
std::string cpp_put_middle(const Line &l) { return tallow::put_field(l.text, ",", l.middle, "new value"); }
std::string cpp_commas_to_tabs(const Line &l) { return tallow::replace_delimiters(l.text, ",", "\t"); }
std::string cpp_commas_to_bars(const Line &l) { return tallow::replace_delimiters(l.text, ",", " | "); }

// One call of `op` on the line per iteration, its result dropped.
template <typename Result>
void BM_LineCpp(benchmark::State &state, Result (*op)(const Line &)) {
    Line line(state.range(0));
    for (auto _ : state) {
        Result r = op(line);
        benchmark::DoNotOptimize(r);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(line.text.size()));
}

BENCHMARK_CAPTURE(BM_LineCpp, GetField, cpp_get_middle)->Arg(8)->Arg(16)->Arg(256)->Arg(4096);
BENCHMARK_CAPTURE(BM_LineCpp, PutField, cpp_put_middle)->Arg(8)->Arg(16)->Arg(256)->Arg(4096);
BENCHMARK_CAPTURE(BM_LineCpp, ReplaceDelimiters, cpp_commas_to_tabs)->Arg(8)->Arg(16)->Arg(256)->Arg(4096);
BENCHMARK_CAPTURE(BM_LineCpp, ReplaceDelimitersWider, cpp_commas_to_bars)->Arg(8)->Arg(16)->Arg(256)->Arg(4096);

}  // namespace
