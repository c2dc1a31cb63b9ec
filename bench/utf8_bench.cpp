// The string utilities on UTF-8 characters (tallow::utf8) against the byte functions of
// the C++ interface, call by call in alternation over the same text, their ratio printed
// (utf8 time / byte time): on ASCII text, where the character functions take the byte
// path after one check of the text and must stay within 1.5x; and on text with accented
// letters and symbols, where they step through characters (the byte functions' result is
// wrong there; it is the measure of what the characters cost).
//   build/bench/utf8_bench --benchmark_filter=ascii
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "tallow11/tallow11.hpp"

namespace {

// A text of about `len` bytes: words with runs of spaces, ASCII, or with accented
// letters and a few 3- and 4-byte characters (cut at a character boundary).
std::string text(std::size_t len, bool ascii) {
    const char *words[] = {"word ", "Text ", "   ", "élan ", "naïve ", "café,", "€10 ", "中文 ", "😀 "};
    std::string s;
    for (std::size_t i = 0; s.size() < len; ++i) s += words[ascii ? i % 3 : i % 9];
    while (s.size() > len) s.pop_back();
    while (!tallow::utf8::is_valid(s)) s.pop_back();
    return s;
}

// A field of up to 9 characters more than `s` holds, as far as the field's bytes fit.
int wider(const std::string &s) {
    return static_cast<int>(tallow::utf8::length(s) + std::min<std::size_t>(9, 65535 - s.size()));
}

// The functions compared, by number: each a pair of calls on one text.
struct Pair {
    const char *name;
    std::string (*utf8)(const std::string &s);
    std::string (*bytes)(const std::string &s);
};
const Pair kPairs[] = {
    {"trim", [](const std::string &s) { return tallow::utf8::trim(s); },
     [](const std::string &s) { return tallow::trim(s); }},
    {"proper", [](const std::string &s) { return tallow::utf8::proper(s); },
     [](const std::string &s) { return tallow::proper(s); }},
    {"reverse", [](const std::string &s) { return tallow::utf8::reverse(s); },
     [](const std::string &s) { return tallow::reverse(s); }},
    {"cjustify", [](const std::string &s) { return tallow::utf8::cjustify(s, wider(s), "*"); },
     [](const std::string &s) { return tallow::cjustify(s, wider(s), "*"); }},
    {"strip_out", [](const std::string &s) { return tallow::utf8::strip_out(s, "aeiou"); },
     [](const std::string &s) { return tallow::strip_out(s, "aeiou"); }},
    {"leave_only", [](const std::string &s) { return tallow::utf8::leave_only(s, "aeiou "); },
     [](const std::string &s) { return tallow::leave_only(s, "aeiou "); }},
    {"translate", [](const std::string &s) { return tallow::utf8::translate(s, "aeiou", "AEIOU"); },
     [](const std::string &s) { return tallow::translate(s, "aeiou", "AEIOU"); }},
    // the last occurrence: both read the whole text
    {"find_delimiter", [](const std::string &s) { return std::to_string(tallow::utf8::find_delimiter(s, "Text", 32767)); },
     [](const std::string &s) { return std::to_string(tallow::find_delimiter(s, "Text", 32767)); }},
    // the last character
    {"tell_field", [](const std::string &s) {
         return std::to_string(tallow::utf8::tell_field(s, "Text", static_cast<long>(tallow::utf8::length(s))));
     },
     [](const std::string &s) { return std::to_string(tallow::tell_field(s, "Text", static_cast<long>(s.size()))); }},
    // an occurrence near the start: the byte function stops there, the character one
    // still checks the whole text
    {"find_delimiter early", [](const std::string &s) { return std::to_string(tallow::utf8::find_delimiter(s, "Text", 9)); },
     [](const std::string &s) { return std::to_string(tallow::find_delimiter(s, "Text", 9)); }},
};

// Times the pair `state.range(1)` in alternation over a text of `state.range(0)` bytes,
// ASCII when `ascii`; reports each one's time per call and the ratio.
void compare(benchmark::State &state, bool ascii) {
    using Clock = std::chrono::steady_clock;
    const Pair &pair = kPairs[state.range(1)];
    std::string s = text(static_cast<std::size_t>(state.range(0)), ascii);
    Clock::duration in_utf8{}, in_bytes{};
    for (auto _ : state) {
        auto t0 = Clock::now();
        benchmark::DoNotOptimize(pair.utf8(s));
        auto t1 = Clock::now();
        benchmark::DoNotOptimize(pair.bytes(s));
        auto t2 = Clock::now();
        in_utf8 += t1 - t0;
        in_bytes += t2 - t1;
    }
    auto per_call = [&](Clock::duration d) {
        return std::chrono::duration<double, std::nano>(d).count() / static_cast<double>(state.iterations());
    };
    state.SetLabel(pair.name);
    state.counters["utf8_ns"] = per_call(in_utf8);
    state.counters["bytes_ns"] = per_call(in_bytes);
    state.counters["ratio"] = per_call(in_utf8) / per_call(in_bytes);
}

void ascii(benchmark::State &state) { compare(state, true); }
void accented(benchmark::State &state) { compare(state, false); }

// Text length, function number (kPairs).
BENCHMARK(ascii)->ArgsProduct({{64, 4096, 65535}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}});
BENCHMARK(accented)->ArgsProduct({{64, 4096, 65535}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}});

}  // namespace
