// Drives the string utilities with arbitrary strings, sets and widths and checks their
// properties: reversal undoes itself, trimming leaves no end or doubled space and keeps
// every other byte in order, stripping and keeping partition the input, a justified
// field has the width's magnitude, translation follows char_set_pos byte by byte. Each
// export is also run with one host_str_temp failure arranged: it gives the null handle
// or its usual result. No string is left behind. The C++ interface, and its prepared
// forms, give exactly what each export gives (an export's null result is the empty
// string there).
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <string>

#include "strutil/kernels/char_set.h"
#include "fuzz/fuzz_support.h"
#include "tallow11/tallow11.h"
#include "tallow11/tallow11.hpp"
#include "tallow11/testing.h"

namespace {

using tallow::fuzz::require;
using tallow::fuzz::take;
using tallow::fuzz::text_of;

std::uint16_t pos_in(char c, const std::string &set) {
    return tallow::strutil::char_set_pos(static_cast<unsigned char>(c), static_cast<std::uint16_t>(set.size()),
                                reinterpret_cast<const std::uint8_t *>(set.data()));
}

std::string without_spaces(const std::string &s) {
    std::string out;
    for (char c : s)
        if (c != ' ') out += c;
    return out;
}

void check_trim(const std::string &source, const std::string &trimmed) {
    require(trimmed.empty() || (trimmed.front() != ' ' && trimmed.back() != ' '));
    require(trimmed.find("  ") == std::string::npos);
    require(without_spaces(trimmed) == without_spaces(source));
}

void check_proper(const std::string &source, const std::string &proper) {
    require(proper.size() == source.size());
    for (std::size_t i = 0; i < source.size(); ++i) {
        auto c = static_cast<unsigned char>(source[i]), p = static_cast<unsigned char>(proper[i]);
        bool letter = (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
        require(letter ? (c | 0x20) == (p | 0x20) : c == p);
    }
}

// Every byte of the input is in exactly one of the two results, in its order.
void check_partition(const std::string &source, const std::string &set, const std::string &stripped,
                     const std::string &kept) {
    require(stripped.size() + kept.size() == source.size());
    std::size_t s = 0, k = 0;
    for (char c : source) {
        if (pos_in(c, set) != 0) require(kept[k++] == c);
        else require(stripped[s++] == c);
    }
}

void check_justified(const std::string &text, int16_t width, const std::string &fill, const std::string &left,
                     const std::string &right, const std::string &centre) {
    std::size_t t = width < 0 ? static_cast<std::size_t>(-static_cast<int32_t>(width)) : static_cast<std::size_t>(width);
    require(left.size() == t && right.size() == t && centre.size() == t);
    char f = fill.empty() ? ' ' : fill[0];
    if (text.size() >= t) {
        require(left == text.substr(0, t) && centre == left && right == text.substr(text.size() - t));
        return;
    }
    std::size_t k = (t - text.size()) / 2;
    require(left == text + std::string(t - text.size(), f));
    require(right == std::string(t - text.size(), f) + text);
    require(centre == std::string(k, f) + text + std::string(t - text.size() - k, f));
}

void check_translated(const std::string &source, const std::string &from, const std::string &to,
                      const std::string &translated) {
    if (from.size() != to.size()) {
        require(translated.empty());
        return;
    }
    require(translated.size() == source.size());
    for (std::size_t i = 0; i < source.size(); ++i) {
        std::uint16_t p = pos_in(source[i], from);
        require(translated[i] == (p != 0 ? to[p - 1u] : source[i]));
    }
}

// The C++ interface over the same arguments gives the exports' results byte for byte.
void check_cpp_matches(const std::string &source, const std::string &set, const std::string &to,
                       const std::string &fill, int16_t width, const std::string (&results)[9]) {
    const std::string &reversed = results[0], &trimmed = results[1], &proper = results[2], &stripped = results[3],
                      &kept = results[4], &left = results[5], &right = results[6], &centre = results[7],
                      &translated = results[8];
    require(tallow::reverse(source) == reversed);
    require(tallow::trim(source) == trimmed);
    require(tallow::proper(source) == proper);
    require(tallow::strip_out(source, set) == stripped);
    require(tallow::leave_only(source, set) == kept);
    require(tallow::ljustify(source, width, fill) == left);
    require(tallow::rjustify(source, width, fill) == right);
    require(tallow::cjustify(source, width, fill) == centre);
    require(tallow::translate(source, set, to) == translated);

    // The prepared forms, appending after what the output held and writing into a buffer.
    tallow::CharFilter strip(set, tallow::CharFilter::Mode::StripOut), keep(set, tallow::CharFilter::Mode::LeaveOnly);
    tallow::Translation translation(set, to);
    std::string out = "|";
    strip.apply(source, out);
    keep.apply(source, out);
    translation.apply(source, out);
    require(out == "|" + stripped + kept + translated);
    std::string buffer(source.size(), '\0');
    require(std::string(buffer.data(), keep.apply(source, buffer.data())) == kept);
    require(std::string(buffer.data(), translation.apply(source, buffer.data())) == translated);
}

// The string arguments of one run and its width.
struct Args {
    HostString s, set, fill, to;
    int16_t width;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    tallow::fuzz::FreshStore fresh;
    FuzzedDataProvider in(data, size);
    auto width = in.ConsumeIntegral<int16_t>();
    auto fail_at = in.ConsumeIntegralInRange<unsigned>(0, 3);
    std::string fill = in.ConsumeRandomLengthString(4);
    std::string set = in.ConsumeRandomLengthString(300);
    std::string to = in.ConsumeBool() ? in.ConsumeBytesAsString(set.size()) : in.ConsumeRandomLengthString(300);
    std::string source = in.ConsumeRemainingBytesAsString();
    if (source.size() > 65535) source.resize(65535);

    size_t before = tallow_str_count();
    HostString s = tallow_str_new(source.data(), source.size());
    HostString f = tallow_str_new(fill.data(), fill.size());
    HostString members = tallow_str_new(set.data(), set.size());
    HostString to_set = tallow_str_new(to.data(), to.size());

    HostString reversed = US_REVERSE(s);
    require(take(US_REVERSE(reversed)) == source);
    std::string once = take(reversed);

    std::string trimmed = take(US_TRIM(s));
    check_trim(source, trimmed);
    std::string proper = take(US_PROPER(s));
    check_proper(source, proper);
    std::string stripped = take(US_STRIPOUT(s, members)), kept = take(US_LEAVEONLY(s, members));
    check_partition(source, set, stripped, kept);
    std::string left = take(US_LJUSTIFY(s, &width, f)), right = take(US_RJUSTIFY(s, &width, f)),
                centre = take(US_CJUSTIFY(s, &width, f));
    check_justified(source, width, fill, left, right, centre);
    std::string translated = take(US_TRANSLATE(s, members, to_set));
    check_translated(source, set, to, translated);
    check_cpp_matches(source, set, to, fill, width,
                      {once, trimmed, proper, stripped, kept, left, right, centre, translated});

    // One temporary of each export fails: the null handle, or the result as before.
    if (fail_at != 0) {
        const Args a{s, members, f, to_set, width};
        const struct {
            HostString (*call)(const Args &);
            const std::string &usual;
        } runs[] = {
            {[](const Args &x) { return US_REVERSE(x.s); }, once},
            {[](const Args &x) { return US_TRIM(x.s); }, trimmed},
            {[](const Args &x) { return US_PROPER(x.s); }, proper},
            {[](const Args &x) { return US_STRIPOUT(x.s, x.set); }, stripped},
            {[](const Args &x) { return US_LEAVEONLY(x.s, x.set); }, kept},
            {[](const Args &x) { return US_LJUSTIFY(x.s, &x.width, x.fill); }, left},
            {[](const Args &x) { return US_RJUSTIFY(x.s, &x.width, x.fill); }, right},
            {[](const Args &x) { return US_CJUSTIFY(x.s, &x.width, x.fill); }, centre},
            {[](const Args &x) { return US_TRANSLATE(x.s, x.set, x.to); }, translated},
        };
        for (const auto &run : runs) {
            tallow_fail_call(TALLOW_FAULT_STR_TEMP, fail_at);
            HostString r = run.call(a);
            tallow_fail_clear();
            require(r == 0 || take(r) == run.usual);
        }
    }

    for (HostString h : {s, f, members, to_set}) tallow_str_free(h);
    require(tallow_str_count() == before);
    return 0;
}
