#include "record/values_record.h"

#include <cstring>
#include <stdexcept>

#include "record/kernels/host_record.h"
#include "record/kernels/length_word.h"
#include "record/kernels/result_codes.h"

namespace tallow::record {
namespace {

// The largest host block; a direct template's host record and the 2 bytes beyond it that
// a fixed string's check needs must fit in it.
constexpr std::size_t kMaxHostBlock = 65536;
// The most values a record string can hold: each takes at least 2 bytes.
constexpr std::size_t kMaxSteps = 32768;

// A step's kind: the index of its Value alternative (0 to 4 a number, 5 a slot's string),
// or kFixed.
constexpr std::uint32_t kFixed = 6;
std::uint32_t kind_of(std::uint32_t step) noexcept { return step & 0xFFu; }
// The bytes of a number of each kind.
constexpr std::size_t kNumberSize[5] = {2, 4, 4, 8, 8};
std::size_t width_of(std::uint32_t step) noexcept { return (step >> 8) & 0xFFFFu; }

// The length of a fixed string as stored: without its trailing spaces.
std::size_t stored_fixed(const std::string &s) noexcept {
    std::size_t len = s.size();
    while (len > 0 && s[len - 1] == ' ') --len;
    return len;
}

// Writes `v` (a T) as its variable holds it; returns the end.
template <class T>
std::uint8_t *put(const Value &v, std::uint8_t *out) noexcept {
    std::memcpy(out, std::get_if<T>(&v), sizeof(T));
    return out + sizeof(T);
}

// Writes a string as its length word and bytes; returns the end.
std::uint8_t *put_string(const char *text, std::size_t len, std::uint8_t *out) noexcept {
    write_length_word(out, static_cast<std::uint16_t>(len));
    if (len != 0) std::memcpy(out + 2, text, len);
    return out + 2 + len;
}

// Appends the T stored at `in`.
template <class T>
void take(const std::uint8_t *in, std::vector<Value> &out) {
    T x;
    std::memcpy(&x, in, sizeof x);
    out.emplace_back(std::in_place_type<T>, x);
}

// Appends what a fresh host record holds for each step from `at`: zeros, fixed strings of
// zero bytes, empty strings.
void append_zeros(std::span<const std::uint32_t> steps, std::size_t at, std::vector<Value> &out) {
    for (; at < steps.size(); ++at) {
        switch (kind_of(steps[at])) {
        case 0: out.emplace_back(std::int16_t{0}); break;
        case 1: out.emplace_back(std::int32_t{0}); break;
        case 2: out.emplace_back(0.0f); break;
        case 3: out.emplace_back(0.0); break;
        case 4: out.emplace_back(Currency{}); break;
        case kFixed: out.emplace_back(std::string(width_of(steps[at]), '\0')); break;
        default: out.emplace_back(std::string()); break;
        }
    }
}

}  // namespace

std::vector<std::uint32_t> value_steps(std::string_view tmpl, const TemplateLayout &layout) {
    std::vector<std::uint32_t> steps;
    if (tmpl.empty() || tmpl.size() > 255 || layout.stop != TemplateStop::End ||
        tmpl.find('\0') != std::string_view::npos || layout.host_record_size + 2 > kMaxHostBlock)
        return steps;
    std::size_t count = 0;
    for (const LayoutEntry &e : layout.entries) count += e.fields * static_cast<std::size_t>(e.per_field);
    if (count > kMaxSteps) return steps;
    steps.reserve(count);
    for (const LayoutEntry &e : layout.entries) {
        std::uint32_t step = e.type == '%' ? 0
                             : e.type == '&' ? 1
                             : e.type == '!' ? 2
                             : e.type == '#' ? 3
                             : e.type == '@' ? 4
                             : e.fixed       ? kFixed | static_cast<std::uint32_t>(e.width) << 8
                                             : 5;
        std::size_t n = e.fields * static_cast<std::size_t>(e.per_field);
        for (std::size_t i = 0; i < n; ++i) steps.push_back(i == 0 ? step | kEntryStart : step);
    }
    return steps;
}

void pack_values(std::span<const std::uint32_t> steps, const std::vector<Value> &values, std::string &out) {
    if (values.size() != steps.size())
        throw std::invalid_argument("tallow::pack: the template lays out " + std::to_string(steps.size()) +
                                    " values, " + std::to_string(values.size()) + " given");
    // First pass: every value checked, in order, and the record string measured.
    std::size_t size = 0;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Value &v = values[i];
        std::uint32_t kind = kind_of(steps[i]);
        if (kind < 5) {
            if (v.index() != kind) throw RecordError(kWrongType);
            size += kNumberSize[kind];
            continue;
        }
        const auto *s = std::get_if<std::string>(&v);
        if (s == nullptr) throw RecordError(kWrongType);
        if (kind == kFixed) {
            if (s->size() > width_of(steps[i]))
                throw std::invalid_argument("tallow::pack: a string longer than its field of " +
                                            std::to_string(width_of(steps[i])) + " bytes");
            size += 2 + stored_fixed(*s);
        } else {
            if (s->size() > kMaxRecordString) throw std::length_error("tallow: a string longer than 65535 bytes");
            size += 2 + s->size();
        }
    }
    if (size > kMaxRecordString) throw std::length_error("tallow::pack: a record string longer than 65535 bytes");

    // Second pass: the bytes, into a string of exactly that size.
    out.resize(size);
    auto *at = reinterpret_cast<std::uint8_t *>(out.data());
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Value &v = values[i];
        switch (kind_of(steps[i])) {
        case 0: at = put<std::int16_t>(v, at); break;
        case 1: at = put<std::int32_t>(v, at); break;
        case 2: at = put<float>(v, at); break;
        case 3: at = put<double>(v, at); break;
        case 4: at = put<Currency>(v, at); break;
        case kFixed: {
            const std::string &s = *std::get_if<std::string>(&v);
            at = put_string(s.data(), stored_fixed(s), at);
            break;
        }
        default: {
            const std::string &s = *std::get_if<std::string>(&v);
            at = put_string(s.data(), s.size(), at);
        }
        }
    }
}

std::int16_t unpack_values(std::span<const std::uint32_t> steps, std::string_view record, std::vector<Value> &out) {
    const auto *at = reinterpret_cast<const std::uint8_t *>(record.data());
    std::size_t left = record.size();
    for (std::size_t i = 0; i < steps.size(); ++i) {
        std::uint32_t step = steps[i];
        if (left < 8) {
            if (left == 0 && (step & kEntryStart) != 0) {
                // the record ended where an entry begins: the rest is the fresh host record's
                append_zeros(steps, i, out);
                return kOk;
            }
            if (kind_of(step) < 5 && left < kNumberSize[kind_of(step)]) return kRecordShort;
        }
        switch (kind_of(step)) {
        case 0: take<std::int16_t>(at, out); at += 2, left -= 2; break;
        case 1: take<std::int32_t>(at, out); at += 4, left -= 4; break;
        case 2: take<float>(at, out); at += 4, left -= 4; break;
        case 3: take<double>(at, out); at += 8, left -= 8; break;
        case 4: take<Currency>(at, out); at += 8, left -= 8; break;
        case kFixed: {
            std::size_t width = width_of(step);
            if (left < 2) return kRecordShort;
            std::size_t len = read_length_word(at);
            if (len > left - 2 || len > width) return kRecordShort;
            std::string s(width, ' ');
            if (len != 0) std::memcpy(s.data(), at + 2, len);
            out.emplace_back(std::move(s));
            at += 2 + len, left -= 2 + len;
            break;
        }
        default: {
            if (left < 2) return kLengthWordMissing;
            std::size_t len = read_length_word(at);
            if (len > left - 2) return kStringPastEnd;
            out.emplace_back(std::in_place_type<std::string>, reinterpret_cast<const char *>(at + 2), len);
            at += 2 + len, left -= 2 + len;
        }
        }
    }
    return kOk;
}

}  // namespace tallow::record
