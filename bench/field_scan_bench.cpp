// The occurrence scans over a 65535-byte string of short fields (a delimiter every ~8
// bytes), with a 1-byte and a 3-byte delimiter: counting the delimiters (DS_COUNTDLMS)
// and finding the last one (DS_FINDDLM), through the exports and through the C++
// interface, and with each scan implementation this processor runs (portable, SSE2,
// AVX2), beside a memchr loop (1 byte) and a memmem loop (3 bytes) doing the same work
// in the same binary. Each figure also prints as `x_baseline`: its time over the
// baseline loop's median time, measured in this run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "fields/kernels/scan_variants.h"
#include "tallow11/tallow11.h"
#include "tallow11/tallow11.hpp"

namespace {

// Fields of 1 to 2 * (8 - len) - 1 random letters, separated by `delim`, filling 65535 bytes.
std::string short_fields(const std::string &delim) {
    std::mt19937 random(11);
    std::uniform_int_distribution<int> letter('a', 'z');
    std::uniform_int_distribution<std::size_t> field_len(1, 2 * (8 - delim.size()) - 1);
    std::string text;
    while (text.size() < 65535) {
        for (std::size_t n = field_len(random); n > 0; --n) text += static_cast<char>(letter(random));
        text += delim;
    }
    text.resize(65535);
    return text;
}

const std::string &data(std::size_t delim_len) {
    static const std::string one = short_fields(","), three = short_fields("<|>");
    return delim_len == 1 ? one : three;
}
std::string delimiter(std::size_t delim_len) { return delim_len == 1 ? "," : "<|>"; }

// The baseline: the occurrences counted with memchr (1 byte) or memmem (longer), and the
// position of the last one.
std::size_t baseline_scan(const std::string &text, const std::string &d, std::size_t *last) {
    std::size_t count = 0;
    const char *at = text.data(), *end = text.data() + text.size();
    while (end - at >= static_cast<std::ptrdiff_t>(d.size())) {
        const void *found = d.size() == 1 ? std::memchr(at, d[0], static_cast<std::size_t>(end - at))
                                          : memmem(at, static_cast<std::size_t>(end - at), d.data(), d.size());
        if (found == nullptr) break;
        ++count;
        *last = static_cast<std::size_t>(static_cast<const char *>(found) - text.data());
        at = static_cast<const char *>(found) + d.size();
    }
    return count;
}

// The median time of one baseline scan in this process, in nanoseconds.
double baseline_ns(std::size_t delim_len) {
    static double medians[4] = {};
    double &median = medians[delim_len];
    if (median != 0) return median;
    const std::string &text = data(delim_len);
    std::string d = delimiter(delim_len);
    std::vector<double> times;
    for (int run = 0; run < 201; ++run) {
        auto start = std::chrono::steady_clock::now();
        std::size_t last = 0;
        benchmark::DoNotOptimize(baseline_scan(text, d, &last));
        benchmark::DoNotOptimize(last);
        times.push_back(std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count());
    }
    std::nth_element(times.begin(), times.begin() + 100, times.end());
    return median = times[100];
}

// Runs `scan` once per iteration and reports its time over the baseline's.
template <typename Scan>
void measure(benchmark::State &state, std::size_t delim_len, Scan scan) {
    double baseline = baseline_ns(delim_len);
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) benchmark::DoNotOptimize(scan());
    double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    state.counters["x_baseline"] = ns / static_cast<double>(state.iterations()) / baseline;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 65535);
}

void BM_BaselineScan(benchmark::State &state) {
    auto len = static_cast<std::size_t>(state.range(0));
    const std::string &text = data(len);
    std::string d = delimiter(len);
    measure(state, len, [&] {
        std::size_t last = 0;
        return baseline_scan(text, d, &last) + last;
    });
}

void BM_DS_COUNTDLMS(benchmark::State &state) {
    auto len = static_cast<std::size_t>(state.range(0));
    HostString s = tallow_str_new(data(len).data(), data(len).size());
    std::string dd = delimiter(len);
    HostString d = tallow_str_new(dd.data(), dd.size());
    measure(state, len, [&] { return DS_COUNTDLMS(s, d); });
    tallow_str_free(s);
    tallow_str_free(d);
}

void BM_DS_FINDDLM_Last(benchmark::State &state) {
    auto len = static_cast<std::size_t>(state.range(0));
    HostString s = tallow_str_new(data(len).data(), data(len).size());
    std::string dd = delimiter(len);
    HostString d = tallow_str_new(dd.data(), dd.size());
    int16_t last = DS_COUNTDLMS(s, d);
    measure(state, len, [&] { return DS_FINDDLM(s, d, &last); });
    tallow_str_free(s);
    tallow_str_free(d);
}

void BM_CppCountDelimiters(benchmark::State &state) {
    auto len = static_cast<std::size_t>(state.range(0));
    std::string d = delimiter(len);
    measure(state, len, [&] { return tallow::count_delimiters(data(len), d); });
}

void BM_CppFindLastDelimiter(benchmark::State &state) {
    auto len = static_cast<std::size_t>(state.range(0));
    std::string d = delimiter(len);
    int last = tallow::count_delimiters(data(len), d);
    measure(state, len, [&] { return tallow::find_delimiter(data(len), d, last); });
}

// Counting and finding the last delimiter with one scan implementation: range(1) picks
// it (0 portable, 1 SSE2, 2 AVX2); skipped where the processor lacks it.
const tallow::fields::ScanVariant *variant(long which) {
    return which == 0 ? &tallow::fields::portable_scan() : which == 1 ? tallow::fields::sse2_scan()
                                                                      : tallow::fields::avx2_scan();
}

void BM_VariantCount(benchmark::State &state) {
    auto len = static_cast<std::size_t>(state.range(0));
    const tallow::fields::ScanVariant *scan = variant(state.range(1));
    if (scan == nullptr) return state.SkipWithError("not available on this processor");
    const std::string &text = data(len);
    std::string d = delimiter(len);
    state.SetLabel(scan->name);
    measure(state, len, [&] { return scan->count(text.data(), text.size(), d.data(), d.size()); });
}

void BM_VariantFindLast(benchmark::State &state) {
    auto len = static_cast<std::size_t>(state.range(0));
    const tallow::fields::ScanVariant *scan = variant(state.range(1));
    if (scan == nullptr) return state.SkipWithError("not available on this processor");
    const std::string &text = data(len);
    std::string d = delimiter(len);
    std::size_t last = scan->count(text.data(), text.size(), d.data(), d.size());
    state.SetLabel(scan->name);
    measure(state, len, [&] { return scan->nth(text.data(), text.size(), d.data(), d.size(), last); });
}

BENCHMARK(BM_BaselineScan)->Arg(1)->Arg(3);
BENCHMARK(BM_DS_COUNTDLMS)->Arg(1)->Arg(3);
BENCHMARK(BM_DS_FINDDLM_Last)->Arg(1)->Arg(3);
BENCHMARK(BM_CppCountDelimiters)->Arg(1)->Arg(3);
BENCHMARK(BM_CppFindLastDelimiter)->Arg(1)->Arg(3);
BENCHMARK(BM_VariantCount)->ArgsProduct({{1, 3}, {0, 1, 2}});
BENCHMARK(BM_VariantFindLast)->ArgsProduct({{1, 3}, {0, 1, 2}});

}  // namespace
