// The costs of one item: the walk to a numeric item deep in a record (numeric entries are
// passed in one step), the walk through string items, stores that keep, grow or shrink a
// string, and the template queries over a long template.
#include <benchmark/benchmark.h>

#include <string>

#include "tallow11/tallow11.h"

namespace {

HostValue ref(const void *variable) { return reinterpret_cast<HostValue>(variable); }

// A record variable holding the empty record of `tmpl`.
HostString empty_record(HostString tmpl) {
    HostString record = tallow_str_new(nullptr, 0);
    int16_t none = 0;
    SS_STOREITEM(record, tmpl, &none, 0, 0);
    return record;
}

void BM_FetchNumberDeepInRecord(benchmark::State &state) {
    HostString tmpl = tallow_str_new("R4000%R4000&", 12), type = tallow_str_new("&", 1);
    HostString record = empty_record(tmpl);
    auto item = static_cast<int16_t>(state.range(0));
    int32_t value = 0;
    for (auto _ : state) benchmark::DoNotOptimize(SS_FETCHITEM(record, tmpl, &item, type, ref(&value)));
    tallow_str_free(record);
    tallow_str_free(tmpl);
    tallow_str_free(type);
}
BENCHMARK(BM_FetchNumberDeepInRecord)->Arg(4001)->Arg(8000);

void BM_FetchStringBehindStrings(benchmark::State &state) {
    HostString tmpl = tallow_str_new("R1000$", 6), type = tallow_str_new("$", 1);
    HostString record = empty_record(tmpl);
    auto item = static_cast<int16_t>(state.range(0));
    HostString value = tallow_str_new("some text", 9);
    for (int16_t i = 1; i <= 1000; ++i) SS_STOREITEM(record, tmpl, &i, type, value);
    HostString out = tallow_str_new(nullptr, 0);
    for (auto _ : state) benchmark::DoNotOptimize(SS_FETCHITEM(record, tmpl, &item, type, out));
    tallow_str_free(out);
    tallow_str_free(value);
    tallow_str_free(record);
    tallow_str_free(tmpl);
    tallow_str_free(type);
}
BENCHMARK(BM_FetchStringBehindStrings)->Arg(1)->Arg(1000);

// Stores into the first of 1000 strings: the same length in place, or alternately longer
// and shorter, which moves the rest of the record.
void BM_StoreString(benchmark::State &state) {
    HostString tmpl = tallow_str_new("R1000$", 6), type = tallow_str_new("$", 1);
    HostString record = empty_record(tmpl);
    HostString value = tallow_str_new("some text", 9);
    for (int16_t i = 1; i <= 1000; ++i) SS_STOREITEM(record, tmpl, &i, type, value);
    HostString other = tallow_str_new(state.range(0) != 0 ? "a much longer text" : "same text", state.range(0) != 0 ? 18 : 9);
    int16_t first = 1;
    bool flip = false;
    for (auto _ : state) {
        benchmark::DoNotOptimize(SS_STOREITEM(record, tmpl, &first, type, flip ? value : other));
        flip = !flip;
    }
    tallow_str_free(other);
    tallow_str_free(value);
    tallow_str_free(record);
    tallow_str_free(tmpl);
    tallow_str_free(type);
}
BENCHMARK(BM_StoreString)->ArgName("changes_length")->Arg(0)->Arg(1);

void BM_TemplateQueries(benchmark::State &state) {
    std::string t;
    for (int i = 0; i < 500; ++i) t += "R3A2%$*12&, ";
    HostString tmpl = tallow_str_new(t.data(), t.size());
    int16_t last = SS_PIECECOUNT(tmpl);
    for (auto _ : state) {
        benchmark::DoNotOptimize(SS_ITEMCOUNT(tmpl));
        benchmark::DoNotOptimize(SS_PIECEITEMNO(tmpl, &last));
        HostString type = SS_ITEMTYPE(tmpl, &last);
        tallow_str_free(type);
    }
    tallow_str_free(tmpl);
}
BENCHMARK(BM_TemplateQueries);

}  // namespace
