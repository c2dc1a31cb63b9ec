// The embedded host's costs on the paths every export takes: reading a string argument,
// making a temporary result and ending it, reusing one variable per input line, a field
// read with its result freed (alone and on 1 to 8 threads, each on its own strings), and
// the memory that strings left over from runs hold. Baselines in the same binary:
// malloc+free of the same sizes, and the field found with memchr and copied into a
// malloc'd buffer.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/host_strings.h"
#include "tallow11/tallow11.h"
#include "tallow11/tallow11.hpp"

namespace {

void BM_AssignReusedVariable(benchmark::State &state) {
    std::string line(static_cast<std::size_t>(state.range(0)), 'x');
    HostString v = tallow_str_new(nullptr, 0);
    for (auto _ : state) benchmark::DoNotOptimize(tallow_str_assign(v, line.data(), line.size()));
    tallow_str_free(v);
}
BENCHMARK(BM_AssignReusedVariable)->Arg(16)->Arg(256)->Arg(4096);

// Baseline: the C heap's allocation and release of a buffer of the same size, filled.
void BM_MallocFree(benchmark::State &state) {
    std::string bytes(static_cast<std::size_t>(state.range(0)), 'y');
    for (auto _ : state) {
        void *p = std::malloc(bytes.size());
        std::memcpy(p, bytes.data(), bytes.size());
        benchmark::DoNotOptimize(p);
        std::free(p);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_MallocFree)->Arg(8)->Arg(1024);
BENCHMARK(BM_MallocFree)->Arg(8)->Threads(1)->Threads(2)->Threads(4)->Threads(8)->UseRealTime();

void BM_TemporaryMadeAndEnded(benchmark::State &state) {
    std::string bytes(static_cast<std::size_t>(state.range(0)), 'y');
    for (auto _ : state) {
        HostString t = tallow::host_str_temp(bytes.data(), static_cast<std::uint16_t>(bytes.size()));
        benchmark::DoNotOptimize(t);
        tallow_str_free(t);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_TemporaryMadeAndEnded)->Arg(8)->Arg(1024);
BENCHMARK(BM_TemporaryMadeAndEnded)->Arg(8)->Threads(1)->Threads(2)->Threads(4)->Threads(8)->UseRealTime();

void BM_ReadArgument(benchmark::State &state) {
    HostString v = tallow_str_new("some,text", 9);
    for (auto _ : state) benchmark::DoNotOptimize(tallow::host_bytes(v));
    tallow_str_free(v);
}
BENCHMARK(BM_ReadArgument);

// A 63-byte line of eight 7-byte fields; the third is read.
const std::string kLine = "field01,field02,field03,field04,field05,field06,field07,field08";

// Baseline: field 3 found with memchr and copied into a malloc'd buffer, then freed.
void BM_FieldByMemchrAndMalloc(benchmark::State &state) {
    const char *begin = kLine.data(), *end = begin + kLine.size();
    for (auto _ : state) {
        const char *start = begin;
        for (int k = 1; k < 3 && start != nullptr; ++k) {
            const void *comma = std::memchr(start, ',', static_cast<std::size_t>(end - start));
            start = comma == nullptr ? nullptr : static_cast<const char *>(comma) + 1;
        }
        const void *stop = std::memchr(start, ',', static_cast<std::size_t>(end - start));
        auto len = static_cast<std::size_t>((stop != nullptr ? static_cast<const char *>(stop) : end) - start);
        void *p = std::malloc(len);
        std::memcpy(p, start, len);
        benchmark::DoNotOptimize(p);
        std::free(p);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_FieldByMemchrAndMalloc);
BENCHMARK(BM_FieldByMemchrAndMalloc)->Threads(1)->Threads(2)->Threads(4)->Threads(8)->UseRealTime();

// DS_GETFIELD of field 3 of the line, its result freed; every thread has its own strings.
void BM_GetFieldAndFree(benchmark::State &state) {
    HostString source = tallow_str_new(kLine.data(), kLine.size());
    HostString comma = tallow_str_new(",", 1);
    const int16_t field = 3;
    for (auto _ : state) {
        HostString r = DS_GETFIELD(source, comma, &field);
        benchmark::DoNotOptimize(r);
        tallow_str_free(r);
    }
    tallow_str_free(source);
    tallow_str_free(comma);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_GetFieldAndFree);
BENCHMARK(BM_GetFieldAndFree)->Threads(1)->Threads(2)->Threads(4)->Threads(8)->UseRealTime();

// The same field through the C++ interface: a view into the line, no string made.
void BM_CppField(benchmark::State &state) {
    for (auto _ : state) benchmark::DoNotOptimize(tallow::field(kLine, ",", 3));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_CppField);

// Resident memory of the process in bytes.
double resident_bytes() {
    long pages = 0, resident = 0;
    if (FILE *f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

// 1000 strings alive, each the one survivor of a run of 32768: the resident memory that
// they hold is reported as "held" (bytes), next to the bytes of the strings themselves.
void BM_SurvivorsOfRuns(benchmark::State &state) {
    constexpr int kSurvivors = 1000;
    for (auto _ : state) {
        double before = resident_bytes();
        std::vector<HostString> kept;
        for (int i = 0; i < kSurvivors; ++i) {
            HostString run = tallow_str_run(32768);
            if (run == 0) {
                state.SkipWithError("tallow_str_run failed");
                break;
            }
            HostString survivor = run + 2u * static_cast<HostString>(i % 32768);
            for (HostString k = 0; k < 32768; ++k)
                if (run + 2 * k != survivor) tallow_str_free(run + 2 * k);
            tallow_str_assign(survivor, "survivor", 8);
            kept.push_back(survivor);
        }
        state.counters["held"] = resident_bytes() - before;
        for (HostString h : kept) tallow_str_free(h);
    }
    state.counters["strings"] = kSurvivors;
}
BENCHMARK(BM_SurvivorsOfRuns)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
