// The string utilities over texts of growing length, and the two ways of looking bytes
// up in a set (a scan per byte, or a table built once) that the filters choose between.
#include <benchmark/benchmark.h>

#include <string>

#include "strutil/kernels/char_set.h"
#include "tallow11/tallow11.h"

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

void justify(benchmark::State &state) {
    Str s(text(static_cast<std::size_t>(state.range(0)))), fill("*");
    auto width = static_cast<int16_t>(state.range(1));
    for (auto _ : state) tallow_str_free(US_CJUSTIFY(s.h, &width, fill.h));
}
BENCHMARK(justify)->Args({10, 80})->Args({1000, 32767})->Args({65535, -32768});

// Text length, set size.
void strip_out(benchmark::State &state) {
    Str s(text(static_cast<std::size_t>(state.range(0)))), set(set_of(static_cast<std::size_t>(state.range(1))));
    for (auto _ : state) tallow_str_free(US_STRIPOUT(s.h, set.h));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(strip_out)->ArgsProduct({{16, 64, 4096, 65535}, {1, 4, 26}});

void translate(benchmark::State &state) {
    std::string from = set_of(static_cast<std::size_t>(state.range(1)));
    Str s(text(static_cast<std::size_t>(state.range(0)))), from_set(from), to_set(std::string(from.rbegin(), from.rend()));
    for (auto _ : state) tallow_str_free(US_TRANSLATE(s.h, from_set.h, to_set.h));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(translate)->ArgsProduct({{16, 64, 4096, 65535}, {1, 4, 26}});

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
