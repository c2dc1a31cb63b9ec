// The embedded host's costs on the paths every export takes: reading a string argument,
// making a temporary result and ending it, and reusing one variable per input line.
#include <benchmark/benchmark.h>

#include <string>

#include "host/host_strings.h"
#include "tallow11/tallow11.h"

namespace {

void BM_AssignReusedVariable(benchmark::State &state) {
    std::string line(static_cast<std::size_t>(state.range(0)), 'x');
    HostString v = tallow_str_new(nullptr, 0);
    for (auto _ : state) benchmark::DoNotOptimize(tallow_str_assign(v, line.data(), line.size()));
    tallow_str_free(v);
}
BENCHMARK(BM_AssignReusedVariable)->Arg(16)->Arg(256)->Arg(4096);

void BM_TemporaryMadeAndEnded(benchmark::State &state) {
    std::string bytes(static_cast<std::size_t>(state.range(0)), 'y');
    for (auto _ : state) {
        HostString t = tallow::host_str_temp(bytes.data(), static_cast<std::uint16_t>(bytes.size()));
        benchmark::DoNotOptimize(t);
        tallow_str_free(t);
    }
}
BENCHMARK(BM_TemporaryMadeAndEnded)->Arg(8)->Arg(1024);

void BM_ReadArgument(benchmark::State &state) {
    HostString v = tallow_str_new("some,text", 9);
    for (auto _ : state) benchmark::DoNotOptimize(tallow::host_bytes(v));
    tallow_str_free(v);
}
BENCHMARK(BM_ReadArgument);

}  // namespace
