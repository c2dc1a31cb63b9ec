// Drives the field editors, DS_REPLACEDLMS and DS_FINDFIELD with arbitrary bytes and
// numbers, and checks them against a model built on the source's list of fields: the
// exact bytes of every edit, the fields that a put or a removal leaves, a replacement
// loop, the first matching field, and that no string is left behind. The C++ interface
// must give what the exports give: the same bytes, the empty string for the null handle,
// std::length_error where an export's result would be longer than 65535 bytes, and field
// numbers beyond 32767 where the export reports none.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "tallow11/tallow11.h"
#include "tallow11/tallow11.hpp"

namespace {

using tallow::fuzz::require;
using tallow::fuzz::take;

using Fields = std::vector<std::string>;

// The fields of `s`, split at occurrences of `d` found from the left without overlap.
Fields split(const std::string &s, const std::string &d) {
    if (d.empty()) return {s};
    Fields fields;
    std::size_t from = 0;
    for (std::size_t at; (at = s.find(d, from)) != std::string::npos; from = at + d.size())
        fields.push_back(s.substr(from, at - from));
    fields.push_back(s.substr(from));
    return fields;
}

// Fields [first, last) of `f` joined by `d`.
std::string join(const Fields &f, std::size_t first, std::size_t last, const std::string &d) {
    std::string out;
    for (std::size_t i = first; i < last; ++i) out += (i > first ? d : "") + f[i];
    return out;
}

// Head, new value and tail, each joined by a delimiter only when it holds bytes.
std::string around(const std::string &head, const std::string &value, const std::string &tail, const std::string &d) {
    return head + (head.empty() ? "" : d) + value + (tail.empty() ? "" : d + tail);
}

// The source filled with empty fields so that `value` becomes field `f`, beyond the last.
std::string filled(const std::string &s, std::size_t count, long f, const std::string &value, const std::string &d) {
    std::string out = s;
    for (long k = s.empty() ? 1 : static_cast<long>(count); k < f; ++k) out += d;
    return out + value;
}

std::string model_put(const std::string &s, const std::string &d, long f, const std::string &v) {
    Fields fields = split(s, d);
    std::size_t n = fields.size();
    if (d.empty() || f < 1) return v;
    auto k = static_cast<std::size_t>(f);
    if (k > n) return filled(s, n, f, v, d);
    return around(join(fields, 0, k - 1, d), v, join(fields, k, n, d), d);
}

std::string model_insert(const std::string &s, const std::string &d, long f, const std::string &v) {
    Fields fields = split(s, d);
    std::size_t n = fields.size();
    if (d.empty()) return v;
    if (f < 1) return around(s, v, "", d);
    auto k = static_cast<std::size_t>(f);
    if (k > n) return filled(s, n, f, v, d);
    return around(join(fields, 0, k - 1, d), v, join(fields, k - 1, n, d), d);
}

std::string model_remove(const std::string &s, const std::string &d, long f) {
    Fields fields = split(s, d);
    std::size_t n = fields.size();
    if (s.empty() || d.empty() || f < 1 || static_cast<std::size_t>(f) > n) return "";
    auto k = static_cast<std::size_t>(f);
    std::string head = join(fields, 0, k - 1, d), tail = join(fields, k, n, d);
    return head + (!head.empty() && !tail.empty() ? d : "") + tail;
}

std::string model_replace(const std::string &s, const std::string &old_d, const std::string &new_d) {
    Fields fields = split(s, old_d);
    return old_d.empty() ? s : join(fields, 0, fields.size(), new_d);
}

// A result of the export against the model: the model's bytes, or the null handle when
// they are empty or too long for a host string.
void require_model(HostString result, const std::string &model) {
    if (model.empty() || model.size() > 65535) require(result == 0);
    require(take(result) == (model.size() > 65535 ? std::string() : model));
}

unsigned char fold(char c) {
    auto b = static_cast<unsigned char>(c);
    return b >= 'A' && b <= 'Z' ? static_cast<unsigned char>(b + 0x20) : b;
}

std::string folded(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](char c) { return static_cast<char>(fold(c)); });
    return s;
}

// Equal-length runs equal up to the end or up to a zero byte that both hold.
bool bounded_equal(const std::string &a, const std::string &b) {
    std::size_t differ = 0, n = std::min(a.size(), b.size());
    while (differ < n && a[differ] == b[differ]) ++differ;
    return differ == n || a.substr(0, differ).find('\0') != std::string::npos;
}

// The first field from `start` on that matches, as DS_FINDFIELD defines it; fields
// numbered beyond 32767 are never reported.
int model_find(const std::string &s, const std::string &d, long start, std::string t, int mode) {
    int type = mode & 3;
    if (type == 0) return -1;
    bool nocase = (mode & 4) != 0;
    Fields fields = split(s, d);  // the delimiter always matches exactly
    std::string src = s;
    if (nocase) {
        for (std::string &field : fields) field = folded(field);
        src = folded(src);
        t = folded(t);
    }
    std::size_t offset = 0;
    for (std::size_t k = 1; k <= fields.size() && k <= 32767; ++k) {
        const std::string &field = fields[k - 1];
        bool match = false;
        if (type == 1) match = field.size() == t.size() && bounded_equal(field, t);
        if (type == 2) {
            std::string rest = src.substr(offset);
            std::size_t n = std::min(rest.size(), t.size());
            match = bounded_equal(rest.substr(0, n), t.substr(0, n));
        }
        if (type == 3) match = !field.empty() && field.find(t) != std::string::npos;
        if (static_cast<long>(k) >= start && match) return static_cast<int>(k);
        offset += field.size() + d.size();
    }
    return 0;
}

// An edit of the C++ interface against the export's result: the same bytes, or
// std::length_error where the export's result is the null handle for being too long.
void require_same(HostString exported, const std::function<std::string()> &edit, const std::string &model) {
    std::string bytes = take(exported);
    try {
        require(edit() == bytes);
        require(model.size() <= 65535);
    } catch (const std::length_error &) {
        require(model.size() > 65535 && bytes.empty());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    tallow::fuzz::FreshStore fresh;
    FuzzedDataProvider in(data, size);
    std::string delim = in.ConsumeRandomLengthString(8);
    std::string value = in.ConsumeRandomLengthString(16);
    std::string other = in.ConsumeRandomLengthString(16);
    auto field_no = in.ConsumeBool() ? in.ConsumeIntegral<int16_t>() : in.ConsumeIntegralInRange<int16_t>(-1, 12);
    auto mode = in.ConsumeIntegral<int16_t>();
    std::string source = in.ConsumeRemainingBytesAsString();
    if (source.size() > 65535) source.resize(65535);

    size_t before = tallow_str_count();
    HostString s = tallow_str_new(source.data(), source.size());
    HostString d = tallow_str_new(delim.data(), delim.size());
    HostString v = tallow_str_new(value.data(), value.size());
    HostString o = tallow_str_new(other.data(), other.size());
    const long f = field_no;

    require_model(DS_PUTFIELD(s, d, &field_no, v), model_put(source, delim, f, value));
    require_model(DS_INSERTFIELD(s, d, &field_no, v), model_insert(source, delim, f, value));
    require_model(DS_REMOVEFIELD(s, d, &field_no), model_remove(source, delim, f));
    require_model(DS_REPLACEDLMS(s, d, o), model_replace(source, delim, other));
    require(DS_FINDFIELD(s, d, &field_no, v, &mode) == model_find(source, delim, f, value, mode));

    // The C++ interface against the exports, on the same arguments.
    require_same(DS_PUTFIELD(s, d, &field_no, v), [&] { return tallow::put_field(source, delim, field_no, value); },
                 model_put(source, delim, f, value));
    require_same(DS_INSERTFIELD(s, d, &field_no, v),
                 [&] { return tallow::insert_field(source, delim, field_no, value); },
                 model_insert(source, delim, f, value));
    require_same(DS_REMOVEFIELD(s, d, &field_no), [&] { return tallow::remove_field(source, delim, field_no); },
                 model_remove(source, delim, f));
    require_same(DS_REPLACEDLMS(s, d, o), [&] { return tallow::replace_delimiters(source, delim, other); },
                 model_replace(source, delim, other));
    int found = tallow::find_field(source, delim, field_no, value, mode);
    require(DS_FINDFIELD(s, d, &field_no, v, &mode) == (found > 32767 ? 0 : found));

    // A value that makes no occurrence of its own, even running into a delimiter after
    // it, put into an existing field between non-empty neighbours: reading the result
    // gives the value there and every other field as it was. Removing such a field
    // leaves the others in order.
    Fields fields = split(source, delim);
    auto n = static_cast<long>(fields.size());
    bool exists = !delim.empty() && f >= 1 && f <= n && n <= 256;
    bool neighbours = exists && (f != 2 || !fields[0].empty()) && (f != n - 1 || !fields.back().empty());
    if (neighbours && (value + delim).find(delim) == value.size()) {
        HostString put = DS_PUTFIELD(s, d, &field_no, v);
        Fields expected = fields;
        expected[static_cast<std::size_t>(f - 1)] = value;
        require(DS_COUNTFIELDS(put, d) == n);
        for (int16_t k = 1; k <= n; ++k) require(take(DS_GETFIELD(put, d, &k)) == expected[static_cast<std::size_t>(k - 1)]);
        tallow_str_free(put);
    }
    if (neighbours && n > 1) {
        HostString removed = DS_REMOVEFIELD(s, d, &field_no);
        Fields expected = fields;
        expected.erase(expected.begin() + (f - 1));
        require(DS_COUNTFIELDS(removed, d) == n - 1);
        for (int16_t k = 1; k < n; ++k) require(take(DS_GETFIELD(removed, d, &k)) == expected[static_cast<std::size_t>(k - 1)]);
        tallow_str_free(removed);
    }

    require(take(s) == source);
    tallow_str_free(d);
    tallow_str_free(v);
    tallow_str_free(o);
    require(tallow_str_count() == before);
    return 0;
}
