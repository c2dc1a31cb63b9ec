// The record paths of the export layer beside their kernels, with memcpy of the same
// bytes as the baseline in the same binary: SS_STOREALL and SS_FETCHALL of "R100&" (400
// bytes of numbers), and SS_FETCHITEM of item 50 in a record of 100 mixed items. The
// 400-byte figures print as x_memcpy, their median time over memcpy's, from alternating
// batches. The kernel path (the walk on byte spans, no host strings, no host-block
// registry, no data-segment lock) shows what the record family itself costs; the export
// path adds the host services.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "record/kernels/host_record.h"
#include "record/kernels/item_walk.h"
#include "record/kernels/pack_host_record.h"
#include "record/kernels/unpack_host_record.h"
#include "tallow11/tallow11.h"
#include "tallow11/tallow11.hpp"

namespace {

constexpr const char *kNumbers = "R100&";
constexpr std::size_t kNumbersSize = 400;

// The baseline: one memcpy of the record's 400 bytes.
struct Memcpy400 {
    std::vector<char> from = std::vector<char>(kNumbersSize, 'x'), to = std::vector<char>(kNumbersSize);
    void operator()() {
        benchmark::DoNotOptimize(from.data());
        std::memcpy(to.data(), from.data(), kNumbersSize);
        benchmark::ClobberMemory();
    }
};

// Runs `op` and the memcpy baseline in alternating batches, one pair per iteration, and
// reports the median time of one call of each (ns_per_call, memcpy_ns) and their ratio
// (x_memcpy): alternating keeps both under the same load of the machine.
template <typename Op>
void versus_memcpy(benchmark::State &state, Op op) {
    constexpr int kBatch = 64;
    Memcpy400 baseline;
    std::vector<double> op_ns, base_ns;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        auto start = Clock::now();
        for (int i = 0; i < kBatch; ++i) op();
        auto middle = Clock::now();
        for (int i = 0; i < kBatch; ++i) baseline();
        auto end = Clock::now();
        op_ns.push_back(std::chrono::duration<double, std::nano>(middle - start).count() / kBatch);
        base_ns.push_back(std::chrono::duration<double, std::nano>(end - middle).count() / kBatch);
    }
    auto median = [](std::vector<double> &v) {
        std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    if (op_ns.empty()) return;
    double op_median = median(op_ns), base_median = median(base_ns);
    state.counters["ns_per_call"] = op_median;
    state.counters["memcpy_ns"] = base_median;
    state.counters["x_memcpy"] = op_median / base_median;
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kBatch);
}

void BM_Memcpy400(benchmark::State &state) {
    Memcpy400 copy;
    for (auto _ : state) copy();
}
BENCHMARK(BM_Memcpy400);

void BM_StoreAllNumbers(benchmark::State &state) {
    auto *block = static_cast<std::uint8_t *>(tallow_block_new(kNumbersSize + 2));
    for (std::size_t i = 0; i < kNumbersSize; ++i) block[i] = static_cast<std::uint8_t>(i);
    HostString tmpl = tallow_str_new(kNumbers, std::strlen(kNumbers)), record = tallow_str_new(nullptr, 0);
    versus_memcpy(state, [&] { benchmark::DoNotOptimize(SS_STOREALL(block, tmpl, record)); });
    tallow_str_free(record);
    tallow_str_free(tmpl);
    tallow_block_free(block);
}
BENCHMARK(BM_StoreAllNumbers);

void BM_FetchAllNumbers(benchmark::State &state) {
    auto *block = static_cast<std::uint8_t *>(tallow_block_new(kNumbersSize + 2));
    std::string bytes(kNumbersSize, 'y');
    HostString tmpl = tallow_str_new(kNumbers, std::strlen(kNumbers));
    HostString record = tallow_str_new(bytes.data(), bytes.size());
    versus_memcpy(state, [&] { benchmark::DoNotOptimize(SS_FETCHALL(record, tmpl, block)); });
    tallow_str_free(record);
    tallow_str_free(tmpl);
    tallow_block_free(block);
}
BENCHMARK(BM_FetchAllNumbers);

// No slot in the template: the kernel never asks for strings.
struct NoSlots final : tallow::record::SlotSource, tallow::record::SlotSink {
    bool usable(std::uint32_t) noexcept override { return false; }
    std::string_view string(std::uint32_t, std::uint32_t) noexcept override { return {}; }
    void begin(std::uint8_t *, std::uint16_t) noexcept override {}
    std::int16_t put(std::uint32_t, std::string_view) noexcept override { return 0; }
};

void BM_PackKernelNumbers(benchmark::State &state) {
    std::vector<std::uint8_t> host(kNumbersSize + 2), out(kNumbersSize);
    tallow::record::HostArea area{host.data(), host.size(), 0};
    NoSlots none;
    versus_memcpy(state, [&] {
        tallow::record::PackPlan plan = tallow::record::pack_plan(kNumbers, area, none);
        benchmark::DoNotOptimize(tallow::record::pack_write(plan, area, none, {out.data(), plan.size}));
        benchmark::ClobberMemory();
    });
}
BENCHMARK(BM_PackKernelNumbers);

void BM_UnpackKernelNumbers(benchmark::State &state) {
    std::vector<std::uint8_t> host(kNumbersSize + 2);
    std::string record(kNumbersSize, 'y');
    tallow::record::HostArea area{host.data(), host.size(), 0};
    NoSlots none;
    versus_memcpy(state, [&] {
        benchmark::DoNotOptimize(tallow::record::unpack_host_record(record, kNumbers, area, none));
        benchmark::ClobberMemory();
    });
}
BENCHMARK(BM_UnpackKernelNumbers);

void BM_PackCppNumbers(benchmark::State &state) {
    tallow::Template t(kNumbers);
    std::vector<tallow::Value> values(100, std::int32_t{7});
    versus_memcpy(state, [&] { benchmark::DoNotOptimize(tallow::pack(t, values)); });
}
BENCHMARK(BM_PackCppNumbers);

// A record of 100 items, one entry each, the types in turn: numbers of every size and
// strings of 12 bytes. Item 50 is a 32-bit integer behind 49 items, 8 of them strings.
std::string mixed_template() {
    std::string t;
    for (int i = 0; i < 100; ++i) t += "%&!#@$"[i % 6];
    return t;
}

std::string mixed_record(const std::string &tmpl) {
    std::string record;
    for (char c : tmpl) {
        switch (c) {
        case '%': record.append(2, '\1'); break;
        case '&':
        case '!': record.append(4, '\2'); break;
        case '$': record += std::string("\x0c\x00", 2) + "twelve bytes"; break;
        default: record.append(8, '\3'); break;
        }
    }
    return record;
}

void BM_FetchItemMixed(benchmark::State &state) {
    std::string t = mixed_template(), r = mixed_record(t);
    HostString tmpl = tallow_str_new(t.data(), t.size()), record = tallow_str_new(r.data(), r.size());
    HostString type = tallow_str_new("&", 1);
    int16_t item = 50;
    int32_t value = 0;
    for (auto _ : state) benchmark::DoNotOptimize(SS_FETCHITEM(record, tmpl, &item, type, reinterpret_cast<HostValue>(&value)));
    tallow_str_free(type);
    tallow_str_free(record);
    tallow_str_free(tmpl);
}
BENCHMARK(BM_FetchItemMixed);

void BM_FindItemKernelMixed(benchmark::State &state) {
    std::string t = mixed_template(), r = mixed_record(t);
    for (auto _ : state) {
        benchmark::DoNotOptimize(t.data());
        benchmark::DoNotOptimize(tallow::record::find_item(t, r, 50));
    }
}
BENCHMARK(BM_FindItemKernelMixed);

void BM_GetItemCppMixed(benchmark::State &state) {
    std::string t = mixed_template(), r = mixed_record(t);
    tallow::Template tmpl(t);
    for (auto _ : state) benchmark::DoNotOptimize(tallow::get_item(tmpl, r, 50));
}
BENCHMARK(BM_GetItemCppMixed);

}  // namespace
