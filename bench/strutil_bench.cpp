// The string utilities over texts of growing length, each by its export (host strings)
// beside its kernel path (the C++ interface, and the prepared forms that the stream
// commands use); the two ways of looking bytes up in a set (a scan per byte, or a table
// built once) that the filters choose between; and US_STRIPOUT, US_TRANSLATE and
// US_REVERSE, export and kernel path, each timed in alternation with what a program
// would write by hand (a 256-entry table loop, std::reverse_copy), their ratio printed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "strutil/kernels/char_set.h"
#include "tallow11/tallow11.h"
#include "tallow11/tallow11.hpp"

namespace {

// A text of `len` bytes: words of letters with runs of spaces between them.
std::string text(std::size_t len) {
    std::string s;
    for (std::size_t i = 0; s.size() < len; ++i) s += i % 7 == 0 ? "   " : "word ";
    s.resize(len);
    return s;
}

std::string set_of(std::size_t count) {
    std::string set;
    for (std::size_t i = 0; i < count; ++i) set += static_cast<char>('a' + i % 26);
    return set;
}

// Owned host strings for one benchmark.
struct Str {
    HostString h;
    explicit Str(const std::string &bytes) : h(tallow_str_new(bytes.data(), bytes.size())) {}
    ~Str() { tallow_str_free(h); }
    Str(const Str &) = delete;
    Str &operator=(const Str &) = delete;
};

template <HostString (*Fn)(HostString)>
void one_string(benchmark::State &state) {
    Str s(text(static_cast<std::size_t>(state.range(0))));
    for (auto _ : state) tallow_str_free(Fn(s.h));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK_TEMPLATE(one_string, US_TRIM)->Arg(64)->Arg(4096)->Arg(65535);
BENCHMARK_TEMPLATE(one_string, US_PROPER)->Arg(64)->Arg(4096)->Arg(65535);
BENCHMARK_TEMPLATE(one_string, US_REVERSE)->Arg(64)->Arg(4096)->Arg(65535);

// The same through the C++ interface: the kernel on the caller's bytes, one std::string made.
template <std::string (*Fn)(std::string_view)>
void one_string_cpp(benchmark::State &state) {
    std::string s = text(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(Fn(s));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK_TEMPLATE(one_string_cpp, tallow::trim)->Arg(64)->Arg(4096)->Arg(65535);
BENCHMARK_TEMPLATE(one_string_cpp, tallow::proper)->Arg(64)->Arg(4096)->Arg(65535);
BENCHMARK_TEMPLATE(one_string_cpp, tallow::reverse)->Arg(64)->Arg(4096)->Arg(65535);

void justify(benchmark::State &state) {
    Str s(text(static_cast<std::size_t>(state.range(0)))), fill("*");
    auto width = static_cast<int16_t>(state.range(1));
    for (auto _ : state) tallow_str_free(US_CJUSTIFY(s.h, &width, fill.h));
}
BENCHMARK(justify)->Args({10, 80})->Args({1000, 32767})->Args({65535, -32768});

void justify_cpp(benchmark::State &state) {
    std::string s = text(static_cast<std::size_t>(state.range(0)));
    auto width = static_cast<int>(state.range(1));
    for (auto _ : state) benchmark::DoNotOptimize(tallow::cjustify(s, width, "*"));
}
BENCHMARK(justify_cpp)->Args({10, 80})->Args({1000, 32767})->Args({65535, -32768});

// Text length, set size.
void strip_out(benchmark::State &state) {
    Str s(text(static_cast<std::size_t>(state.range(0)))), set(set_of(static_cast<std::size_t>(state.range(1))));
    for (auto _ : state) tallow_str_free(US_STRIPOUT(s.h, set.h));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(strip_out)->ArgsProduct({{16, 64, 4096, 65535}, {1, 4, 26}});

// The kernel path: one CharFilter built once, applied into one output buffer, as the
// stream commands do line by line.
void strip_out_prepared(benchmark::State &state) {
    std::string s = text(static_cast<std::size_t>(state.range(0)));
    tallow::CharFilter filter(set_of(static_cast<std::size_t>(state.range(1))), tallow::CharFilter::Mode::StripOut);
    std::vector<char> out(s.size());
    for (auto _ : state) benchmark::DoNotOptimize(filter.apply(s, out.data()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(strip_out_prepared)->ArgsProduct({{16, 64, 4096, 65535}, {1, 4, 26}});

// What a program would write by hand: a 256-entry table of the bytes to drop, built
// once, and one pass that copies the others. Branch-free, as the fastest such loop is.
std::size_t table_loop_strip(const std::string &s, const unsigned char (&drop)[256], char *out) {
    std::size_t m = 0;
    for (char c : s) {
        out[m] = c;
        m += drop[static_cast<unsigned char>(c)] ^ 1u;
    }
    return m;
}

// Times `subject` and `baseline` in alternation, call by call, over the benchmark's
// iterations, and reports each one's time per call and `ratio`, the subject's time over
// the baseline's.
template <class Subject, class Baseline>
void alternate(benchmark::State &state, Subject subject, Baseline baseline) {
    using Clock = std::chrono::steady_clock;
    Clock::duration in_subject{}, in_baseline{};
    for (auto _ : state) {
        auto t0 = Clock::now();
        subject();
        benchmark::ClobberMemory();
        auto t1 = Clock::now();
        baseline();
        benchmark::ClobberMemory();
        auto t2 = Clock::now();
        in_subject += t1 - t0;
        in_baseline += t2 - t1;
    }
    auto per_call = [&](Clock::duration d) {
        return std::chrono::duration<double, std::nano>(d).count() / static_cast<double>(state.iterations());
    };
    state.counters["subject_ns"] = per_call(in_subject);
    state.counters["baseline_ns"] = per_call(in_baseline);
    state.counters["ratio"] = per_call(in_subject) / per_call(in_baseline);
}

// US_STRIPOUT (making and freeing its result), and a CharFilter into a ready buffer,
// each against the table loop into a ready buffer over the same text and set.
void strip_out_vs_table_loop(benchmark::State &state) {
    std::string bytes = text(static_cast<std::size_t>(state.range(0))), members = set_of(static_cast<std::size_t>(state.range(1)));
    Str s(bytes), set(members);
    unsigned char drop[256] = {};
    for (char c : members) drop[static_cast<unsigned char>(c)] = 1;
    std::vector<char> out(bytes.size()), loop_out(bytes.size());
    tallow::CharFilter filter(members, tallow::CharFilter::Mode::StripOut);
    auto loop = [&] { benchmark::DoNotOptimize(table_loop_strip(bytes, drop, loop_out.data())); };
    if (state.range(2) == 0) {
        alternate(state, [&] { tallow_str_free(US_STRIPOUT(s.h, set.h)); }, loop);
    } else {
        alternate(state, [&] { benchmark::DoNotOptimize(filter.apply(bytes, out.data())); }, loop);
    }
}
// Text length, set size, 0 for the export or 1 for the kernel path.
BENCHMARK(strip_out_vs_table_loop)->ArgsProduct({{64, 4096}, {1, 4, 10, 26}, {0, 1}});

void translate(benchmark::State &state) {
    std::string from = set_of(static_cast<std::size_t>(state.range(1)));
    Str s(text(static_cast<std::size_t>(state.range(0)))), from_set(from), to_set(std::string(from.rbegin(), from.rend()));
    for (auto _ : state) tallow_str_free(US_TRANSLATE(s.h, from_set.h, to_set.h));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(translate)->ArgsProduct({{16, 64, 4096, 65535}, {1, 4, 26}});

void translate_prepared(benchmark::State &state) {
    std::string from = set_of(static_cast<std::size_t>(state.range(1)));
    std::string s = text(static_cast<std::size_t>(state.range(0)));
    tallow::Translation translation(from, std::string(from.rbegin(), from.rend()));
    std::vector<char> out(s.size());
    for (auto _ : state) benchmark::DoNotOptimize(translation.apply(s, out.data()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(translate_prepared)->ArgsProduct({{16, 64, 4096, 65535}, {1, 4, 26}});

// US_TRANSLATE, and a Translation into a ready buffer, each against a 256-entry table
// loop that maps every byte into a ready buffer.
void translate_vs_table_loop(benchmark::State &state) {
    std::string from = set_of(static_cast<std::size_t>(state.range(1))), to(from.rbegin(), from.rend());
    std::string bytes = text(static_cast<std::size_t>(state.range(0)));
    Str s(bytes), from_set(from), to_set(to);
    unsigned char map[256];
    for (int c = 0; c < 256; ++c) map[c] = static_cast<unsigned char>(c);
    for (std::size_t i = from.size(); i > 0; --i) map[static_cast<unsigned char>(from[i - 1])] = static_cast<unsigned char>(to[i - 1]);
    std::vector<char> out(bytes.size()), loop_out(bytes.size());
    tallow::Translation translation(from, to);
    auto loop = [&] {
        for (std::size_t i = 0; i < bytes.size(); ++i) loop_out[i] = static_cast<char>(map[static_cast<unsigned char>(bytes[i])]);
        benchmark::DoNotOptimize(loop_out.data());
    };
    if (state.range(2) == 0) {
        alternate(state, [&] { tallow_str_free(US_TRANSLATE(s.h, from_set.h, to_set.h)); }, loop);
    } else {
        alternate(state, [&] { benchmark::DoNotOptimize(translation.apply(bytes, out.data())); }, loop);
    }
}
// Text length, set size, 0 for the export or 1 for the kernel path.
BENCHMARK(translate_vs_table_loop)->ArgsProduct({{64, 4096}, {1, 3, 8, 26}, {0, 1}});

// US_REVERSE, and the kernel into a ready buffer, each against std::reverse_copy into a
// ready buffer.
void reverse_vs_reverse_copy(benchmark::State &state) {
    std::string bytes = text(static_cast<std::size_t>(state.range(0)));
    Str s(bytes);
    std::vector<char> out(bytes.size()), loop_out(bytes.size());
    auto loop = [&] {
        std::reverse_copy(bytes.begin(), bytes.end(), loop_out.begin());
        benchmark::DoNotOptimize(loop_out.data());
    };
    if (state.range(1) == 0) {
        alternate(state, [&] { tallow_str_free(US_REVERSE(s.h)); }, loop);
    } else {
        alternate(state, [&] { benchmark::DoNotOptimize(tallow::reverse(bytes)); }, loop);
    }
}
// Text length, 0 for the export or 1 for the C++ function.
BENCHMARK(reverse_vs_reverse_copy)->ArgsProduct({{64, 4096, 65535}, {0, 1}});

// Counting members of a text by scanning the set for each byte, against building the
// table once and reading it: where the two cross is where the filters switch.
void lookup_scan(benchmark::State &state) {
    std::string s = text(static_cast<std::size_t>(state.range(0))), set = set_of(static_cast<std::size_t>(state.range(1)));
    auto *members = reinterpret_cast<const std::uint8_t *>(set.data());
    for (auto _ : state) {
        unsigned found = 0;
        for (char c : s) found += tallow::strutil::char_set_pos(static_cast<unsigned char>(c), static_cast<std::uint16_t>(set.size()), members) != 0;
        benchmark::DoNotOptimize(found);
    }
}
void lookup_table(benchmark::State &state) {
    std::string s = text(static_cast<std::size_t>(state.range(0))), set = set_of(static_cast<std::size_t>(state.range(1)));
    auto *members = reinterpret_cast<const std::uint8_t *>(set.data());
    for (auto _ : state) {
        tallow::strutil::CharSetPositions positions;
        tallow::strutil::char_set_positions(positions, static_cast<std::uint16_t>(set.size()), members);
        unsigned found = 0;
        for (char c : s) found += positions[static_cast<unsigned char>(c)] != 0;
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(lookup_scan)->ArgsProduct({{8, 16, 32, 64, 128}, {1, 4, 26}});
BENCHMARK(lookup_table)->ArgsProduct({{8, 16, 32, 64, 128}, {1, 4, 26}});

}  // namespace
