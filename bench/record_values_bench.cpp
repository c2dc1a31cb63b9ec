// The C++ interface's pack and unpack beside plain code doing the same work: a decode of
// the record string into a fresh std::vector<Value>, and packing those values into a fresh
// std::string, each written for the layout at hand. Compare the pairs as ratios; run with
//   --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true
//   --benchmark_report_aggregates_only=true
// for medians of alternating runs.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "tallow11/tallow11.hpp"

namespace {

using tallow::Value;

// 100 items: 25 times a 16-bit and a 32-bit integer, a single and a double.
const std::string kNumbers = [] {
    std::string t;
    for (int i = 0; i < 25; ++i) t += "%&!#";
    return t;
}();
// 100 items: 20 times four numbers and a string.
const std::string kMixed = [] {
    std::string t;
    for (int i = 0; i < 20; ++i) t += "%&!#$";
    return t;
}();

std::vector<Value> values_of(const std::string &tmpl) {
    std::vector<Value> v;
    int n = 0;
    for (char c : tmpl) {
        ++n;
        switch (c) {
        case '%': v.emplace_back(std::int16_t(n)); break;
        case '&': v.emplace_back(std::int32_t(n * 1000)); break;
        case '!': v.emplace_back(float(n) / 4); break;
        case '#': v.emplace_back(double(n) / 8); break;
        default: v.emplace_back(std::string("name ") + std::to_string(n)); break;
        }
    }
    return v;
}

// Plain code: the record string of values laid out by the type codes in `codes`.
std::string plain_pack(const std::string &codes, const std::vector<Value> &values) {
    std::size_t size = 0;
    for (std::size_t i = 0; i < codes.size(); ++i) {
        switch (codes[i]) {
        case '%': size += 2; break;
        case '&': case '!': size += 4; break;
        case '#': size += 8; break;
        default: size += 2 + std::get<std::string>(values[i]).size(); break;
        }
    }
    std::string out(size, '\0');
    char *at = out.data();
    for (std::size_t i = 0; i < codes.size(); ++i) {
        switch (codes[i]) {
        case '%': std::memcpy(at, &std::get<std::int16_t>(values[i]), 2); at += 2; break;
        case '&': std::memcpy(at, &std::get<std::int32_t>(values[i]), 4); at += 4; break;
        case '!': std::memcpy(at, &std::get<float>(values[i]), 4); at += 4; break;
        case '#': std::memcpy(at, &std::get<double>(values[i]), 8); at += 8; break;
        default: {
            const std::string &s = std::get<std::string>(values[i]);
            auto len = static_cast<std::uint16_t>(s.size());
            std::memcpy(at, &len, 2);
            std::memcpy(at + 2, s.data(), s.size());
            at += 2 + s.size();
        }
        }
    }
    return out;
}

// Plain code: the values of a record string laid out by `codes`, into a fresh vector.
std::vector<Value> plain_unpack(const std::string &codes, std::string_view record) {
    std::vector<Value> out;
    out.reserve(codes.size());
    const char *at = record.data();
    for (char c : codes) {
        switch (c) {
        case '%': { std::int16_t x; std::memcpy(&x, at, 2); at += 2; out.emplace_back(x); break; }
        case '&': { std::int32_t x; std::memcpy(&x, at, 4); at += 4; out.emplace_back(x); break; }
        case '!': { float x; std::memcpy(&x, at, 4); at += 4; out.emplace_back(x); break; }
        case '#': { double x; std::memcpy(&x, at, 8); at += 8; out.emplace_back(x); break; }
        default: {
            std::uint16_t len;
            std::memcpy(&len, at, 2);
            out.emplace_back(std::in_place_type<std::string>, at + 2, len);
            at += 2 + len;
        }
        }
    }
    return out;
}

void Unpack(benchmark::State &state, const std::string &codes) {
    const tallow::Template t(codes);
    const std::string record = tallow::pack(t, values_of(codes));
    for (auto _ : state) benchmark::DoNotOptimize(tallow::unpack(t, record));
}
void PlainUnpack(benchmark::State &state, const std::string &codes) {
    const std::string record = tallow::pack(tallow::Template(codes), values_of(codes));
    if (plain_unpack(codes, record) != values_of(codes)) state.SkipWithError("the plain decode differs");
    for (auto _ : state) benchmark::DoNotOptimize(plain_unpack(codes, record));
}
void Pack(benchmark::State &state, const std::string &codes) {
    const tallow::Template t(codes);
    const std::vector<Value> values = values_of(codes);
    for (auto _ : state) benchmark::DoNotOptimize(tallow::pack(t, values));
}
void PlainPack(benchmark::State &state, const std::string &codes) {
    const std::vector<Value> values = values_of(codes);
    if (plain_pack(codes, values) != tallow::pack(tallow::Template(codes), values))
        state.SkipWithError("the plain record differs");
    for (auto _ : state) benchmark::DoNotOptimize(plain_pack(codes, values));
}

BENCHMARK_CAPTURE(Unpack, numbers100, kNumbers);
BENCHMARK_CAPTURE(PlainUnpack, numbers100, kNumbers);
BENCHMARK_CAPTURE(Unpack, mixed100, kMixed);
BENCHMARK_CAPTURE(PlainUnpack, mixed100, kMixed);
BENCHMARK_CAPTURE(Pack, numbers100, kNumbers);
BENCHMARK_CAPTURE(PlainPack, numbers100, kNumbers);
BENCHMARK_CAPTURE(Pack, mixed100, kMixed);
BENCHMARK_CAPTURE(PlainPack, mixed100, kMixed);

}  // namespace
