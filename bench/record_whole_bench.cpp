// SS_STOREALL and SS_FETCHALL on a customer-sized host record: numbers, fixed-length
// fields and string slots, and on one of many fixed-length fields.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "tallow11/tallow11.h"

namespace {

// A host record of the template "R4%&$*30$*12A3$#": numbers, two fixed fields, a slot of
// three strings and a double, in a block of its own.
struct Customer {
    static constexpr const char *kTemplate = "R4%&$*30$*12A3$#";
    static constexpr std::size_t kSize = 4 * 2 + 4 + 30 + 12 + 4 + 8;

    Customer() : block(static_cast<std::uint8_t *>(tallow_block_new(kSize + 16))), strings(tallow_str_run(3)) {
        std::memcpy(block + 12, "Ada Lovelace                  ", 30);
        std::memcpy(block + 42, "London      ", 12);
        const char *texts[] = {"ada@example.org", "+44 20 7946 0000", "Analytical Engine notes"};
        for (std::uint32_t k = 0; k < 3; ++k) tallow_str_assign(strings + 2 * k, texts[k], std::strlen(texts[k]));
        std::memcpy(block + 54, &strings, 4);
    }
    ~Customer() {
        for (std::uint32_t k = 0; k < 3; ++k) tallow_str_free(strings + 2 * k);
        tallow_block_free(block);
    }

    std::uint8_t *block;
    HostString strings;
};

void StoreAllCustomer(benchmark::State &state) {
    Customer c;
    HostString tmpl = tallow_str_new(Customer::kTemplate, std::strlen(Customer::kTemplate));
    HostString record = tallow_str_new(nullptr, 0);
    for (auto _ : state) benchmark::DoNotOptimize(SS_STOREALL(c.block, tmpl, record));
    tallow_str_free(record);
    tallow_str_free(tmpl);
}
BENCHMARK(StoreAllCustomer);

void FetchAllCustomer(benchmark::State &state) {
    Customer from, into;
    HostString tmpl = tallow_str_new(Customer::kTemplate, std::strlen(Customer::kTemplate));
    HostString record = tallow_str_new(nullptr, 0);
    SS_STOREALL(from.block, tmpl, record);
    for (auto _ : state) benchmark::DoNotOptimize(SS_FETCHALL(record, tmpl, into.block));
    tallow_str_free(record);
    tallow_str_free(tmpl);
}
BENCHMARK(FetchAllCustomer);

// R1000$*60: a record string of about 60 KB.
void StoreAndFetchManyFixedFields(benchmark::State &state) {
    const std::string tmpl_text = "R1000$*60";
    auto *block = static_cast<std::uint8_t *>(tallow_block_new(60000 + 16));
    std::memset(block, 'x', 60000);
    HostString tmpl = tallow_str_new(tmpl_text.data(), tmpl_text.size());
    HostString record = tallow_str_new(nullptr, 0);
    for (auto _ : state) {
        benchmark::DoNotOptimize(SS_STOREALL(block, tmpl, record));
        benchmark::DoNotOptimize(SS_FETCHALL(record, tmpl, block));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 2 * 60000);
    tallow_str_free(record);
    tallow_str_free(tmpl);
    tallow_block_free(block);
}
BENCHMARK(StoreAndFetchManyFixedFields);

}  // namespace

// SS_STOREALL of a customer record on 1 to 8 threads, each on a host record, slot strings
// and a record variable of its own; all made beforehand by the main thread, as a program
// that prepares its records and then hands them to workers does. The template is shared.
struct SharedRun {
    static constexpr int kMost = 8;
    SharedRun() {
        tmpl = tallow_str_new(Customer::kTemplate, std::strlen(Customer::kTemplate));
        for (int i = 0; i < kMost; ++i) records[i] = tallow_str_new(nullptr, 0);
    }
    ~SharedRun() {
        for (int i = 0; i < kMost; ++i) tallow_str_free(records[i]);
        tallow_str_free(tmpl);
    }
    Customer customers[kMost];
    HostString records[kMost];
    HostString tmpl;
};

void StoreAllCustomerThreads(benchmark::State &state) {
    static SharedRun *run = nullptr;
    if (state.thread_index() == 0) run = new SharedRun;  // the main thread's variables
    // (Google Benchmark starts every thread's loop together, after this setup)
    for (auto _ : state) {
        const int i = state.thread_index();
        benchmark::DoNotOptimize(SS_STOREALL(run->customers[i].block, run->tmpl, run->records[i]));
    }
    if (state.thread_index() == 0) {
        delete run;
        run = nullptr;
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(StoreAllCustomerThreads)->Threads(1)->Threads(2)->Threads(4)->Threads(8)->UseRealTime();

// The same with every thread's variables made by the thread itself: the scaling to match.
void StoreAllCustomerOwnThreads(benchmark::State &state) {
    Customer c;
    HostString tmpl = tallow_str_new(Customer::kTemplate, std::strlen(Customer::kTemplate));
    HostString record = tallow_str_new(nullptr, 0);
    for (auto _ : state) benchmark::DoNotOptimize(SS_STOREALL(c.block, tmpl, record));
    tallow_str_free(record);
    tallow_str_free(tmpl);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(StoreAllCustomerOwnThreads)->Threads(1)->Threads(2)->Threads(4)->Threads(8)->UseRealTime();
