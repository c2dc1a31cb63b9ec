// Drives the string utilities on UTF-8 characters (tallow::utf8) with arbitrary bytes and
// with text made of arbitrary code points, against a model written on arrays of code
// points decoded by utf8proc: invalid text is refused with the offset where utf8proc's
// decoding first fails, and valid text gives the model's result, always valid UTF-8. On
// ASCII the model is the byte rule, so the byte functions' results are checked as well.
#include <fuzzer/FuzzedDataProvider.h>

#include <utf8proc.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "tallow11/tallow11.hpp"

namespace {

using tallow::fuzz::require;
using Points = std::vector<utf8proc_int32_t>;

// The code points of `s`; false with `bad` at the offset of the first sequence that
// utf8proc cannot decode.
bool decode(const std::string &s, Points &out, std::size_t &bad) {
    out.clear();
    auto *p = reinterpret_cast<const utf8proc_uint8_t *>(s.data());
    for (std::size_t i = 0; i < s.size();) {
        utf8proc_int32_t c;
        utf8proc_ssize_t len = utf8proc_iterate(p + i, static_cast<utf8proc_ssize_t>(s.size() - i), &c);
        if (len <= 0) {
            bad = i;
            return false;
        }
        out.push_back(c);
        i += static_cast<std::size_t>(len);
    }
    return true;
}

std::string encode(const Points &points) {
    std::string out;
    for (utf8proc_int32_t c : points) {
        utf8proc_uint8_t buf[4];
        out.append(reinterpret_cast<char *>(buf), static_cast<std::size_t>(utf8proc_encode_char(c, buf)));
    }
    return out;
}

// A string from the input: raw bytes, or text of code points, mostly ASCII.
std::string take_string(FuzzedDataProvider &in, std::size_t most) {
    if (in.ConsumeBool()) return in.ConsumeRandomLengthString(most);
    Points points(in.ConsumeIntegralInRange<std::size_t>(0, most / 2));
    for (auto &c : points) {
        switch (in.ConsumeIntegralInRange(0, 3)) {
        case 0: c = in.ConsumeIntegralInRange<utf8proc_int32_t>(0, 0x10FFFF); break;
        case 1: c = in.ConsumeIntegralInRange<utf8proc_int32_t>(0x80, 0x2FF); break;
        default: c = in.ConsumeIntegralInRange<utf8proc_int32_t>(0, 0x7F); break;
        }
        if (c >= 0xD800 && c <= 0xDFFF) c = 'x';
    }
    return encode(points);
}

bool is_letter(utf8proc_int32_t c) {
    auto k = utf8proc_category(c);
    return k >= UTF8PROC_CATEGORY_LU && k <= UTF8PROC_CATEGORY_LO;
}
bool is_separator(utf8proc_int32_t c) {
    if (c < 0x80) return c == ' ' || c == '.' || c == ',' || c == ';' || c == '/' || c == '\t' || c == '\n' || c == '\r';
    auto k = utf8proc_category(c);
    return k >= UTF8PROC_CATEGORY_ZS && k <= UTF8PROC_CATEGORY_ZP;
}

Points model_proper(const Points &s) {
    Points out;
    bool start = true;
    for (utf8proc_int32_t c : s) {
        if (is_letter(c)) {
            out.push_back(start ? (c == 0xDF ? c : utf8proc_totitle(c)) : utf8proc_tolower(c));
            start = false;
        } else {
            if (is_separator(c)) start = true;
            out.push_back(c);
        }
    }
    return out;
}

Points model_trim(const Points &s) {
    Points out;
    for (utf8proc_int32_t c : s)
        if (c != ' ' || (!out.empty() && out.back() != ' ')) out.push_back(c);
    if (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

Points model_justify(const Points &s, int width, const Points &fill, char place) {
    std::size_t w = static_cast<std::size_t>(width < 0 ? -width : width);
    utf8proc_int32_t f = fill.empty() ? ' ' : fill.front();
    if (s.size() >= w) {
        return place == 'r' ? Points(s.end() - static_cast<std::ptrdiff_t>(w), s.end())
                            : Points(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(w));
    }
    std::size_t spare = w - s.size(), left = place == 'l' ? 0 : place == 'r' ? spare : spare / 2;
    Points out(left, f);
    out.insert(out.end(), s.begin(), s.end());
    out.resize(w, f);
    return out;
}

Points model_filter(const Points &s, const Points &set, bool keep) {
    Points out;
    for (utf8proc_int32_t c : s)
        if ((std::find(set.begin(), set.end(), c) != set.end()) == keep) out.push_back(c);
    return out;
}

Points model_translate(const Points &s, const Points &from, const Points &to) {
    Points out;
    for (utf8proc_int32_t c : s) {
        auto at = std::find(from.begin(), from.end(), c);
        out.push_back(at == from.end() ? c : to[static_cast<std::size_t>(at - from.begin())]);
    }
    return out;
}

// The start (from 0) of each occurrence of `d` in `s`, leftmost and non-overlapping.
std::vector<std::size_t> occurrences(const Points &s, const Points &d) {
    std::vector<std::size_t> found;
    if (d.empty()) return found;
    for (std::size_t i = 0; i + d.size() <= s.size();) {
        if (std::equal(d.begin(), d.end(), s.begin() + static_cast<std::ptrdiff_t>(i))) {
            found.push_back(i);
            i += d.size();
        } else {
            ++i;
        }
    }
    return found;
}

long model_find(const Points &s, const Points &d, int n) {
    auto found = occurrences(s, d);
    return n >= 1 && static_cast<std::size_t>(n) <= found.size() ? static_cast<long>(found[static_cast<std::size_t>(n - 1)]) + 1 : 0;
}

int model_tell(const Points &s, const Points &d, long p) {
    if (p < 1 || static_cast<std::size_t>(p) > s.size()) return 0;
    auto at = static_cast<std::size_t>(p - 1);
    int field = 1;
    for (std::size_t o : occurrences(s, d)) {
        if (at < o) return field;
        if (at < o + d.size()) return -field;
        ++field;
    }
    return field;
}

// Runs `call`; when `arg` is invalid UTF-8 it must throw InvalidUtf8 at the model's
// offset, else it must not throw it and gives its result to `check`.
template <class Call>
bool valid_or_refused(const std::string &arg, Call call) {
    Points ignored;
    std::size_t bad = 0;
    if (decode(arg, ignored, bad)) return true;
    try {
        call();
    } catch (const tallow::utf8::InvalidUtf8 &e) {
        require(e.offset() == bad);
        require(tallow::utf8::find_invalid(arg) == bad);
        return false;
    }
    require(false);
    return false;
}

// A result matches the model's code points, and is valid UTF-8.
void same(const std::string &got, const Points &want) {
    require(tallow::utf8::is_valid(got));
    require(got == encode(want));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    std::string s = take_string(in, 200), set = take_string(in, 12), to = take_string(in, 12);
    std::string fill = take_string(in, 4), delimiter = take_string(in, 6);
    int width = in.ConsumeIntegralInRange(-300, 300);
    int n = in.ConsumeIntegralInRange(-1, 40);
    long position = in.ConsumeIntegralInRange<long>(-2, 220);
    namespace u = tallow::utf8;

    Points sp, setp, top, fillp, dp;
    std::size_t bad;
    bool s_ok = decode(s, sp, bad), set_ok = decode(set, setp, bad), to_ok = decode(to, top, bad);
    bool fill_ok = decode(fill, fillp, bad), d_ok = decode(delimiter, dp, bad);

    if (valid_or_refused(s, [&] { u::reverse(s); })) {
        Points r(sp.rbegin(), sp.rend());
        same(u::reverse(s), r);
        same(u::proper(s), model_proper(sp));
        same(u::trim(s), model_trim(sp));
        require(u::length(s) == sp.size());
    }
    if (s_ok && valid_or_refused(fill, [&] { u::ljustify(s, width, fill); }) && fill_ok) {
        same(u::ljustify(s, width, fill), model_justify(sp, width, fillp, 'l'));
        same(u::rjustify(s, width, fill), model_justify(sp, width, fillp, 'r'));
        same(u::cjustify(s, width, fill), model_justify(sp, width, fillp, 'c'));
    }
    if (s_ok && valid_or_refused(set, [&] { u::strip_out(s, set); }) && set_ok) {
        same(u::strip_out(s, set), model_filter(sp, setp, false));
        same(u::leave_only(s, set), model_filter(sp, setp, true));
    }
    if (s_ok && set_ok && valid_or_refused(to, [&] { u::translate(s, set, to); }) && to_ok) {
        if (setp.size() == top.size()) {
            same(u::translate(s, set, to), model_translate(sp, setp, top));
        } else {
            bool refused = false;
            try {
                u::translate(s, set, to);
            } catch (const std::invalid_argument &) {
                refused = true;
            }
            require(refused);
        }
    }
    if (s_ok && valid_or_refused(delimiter, [&] { u::find_delimiter(s, delimiter, n); }) && d_ok) {
        require(u::find_delimiter(s, delimiter, n) == model_find(sp, dp, n));
        if (!dp.empty()) require(u::tell_field(s, delimiter, position) == model_tell(sp, dp, position));
    }
    return 0;
}
