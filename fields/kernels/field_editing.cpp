#include "fields/kernels/field_editing.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "fields/kernels/occurrence_scan.h"

namespace tallow::fields {
namespace {

// Makes the tail everything after the first occurrence at or after `from`, the end of
// the field that begins there; no tail when that field is the last.
void tail_after_field(std::string_view s, std::string_view d, std::size_t from, EditPlan &p) noexcept {
    std::size_t end = next_occurrence(s, d, from);
    if (end == npos) return;
    p.tail_at = end + d.size();
    p.tail = s.size() - p.tail_at;
}

// Filling, for a field `f` (2 or more) beyond the last: the whole source is the head and
// the filler makes the new value field f. A non-empty head holding c delimiters already
// gets the joining delimiter, so f - c - 2 more are needed; an empty head needs f - 1.
// The source holds fewer than f - 1 delimiters, so neither count is negative.
void fill_to_field(std::string_view s, std::string_view d, long f, EditPlan &p) noexcept {
    p.head = s.size();
    auto wanted = static_cast<unsigned long>(f);
    p.fill = s.empty() ? wanted - 1 : wanted - count_occurrences(s, d) - 2;
}

// Puts the new value between the head and the tail, each joined to it by a delimiter
// when it holds bytes, and records the lengths the plan is made for.
EditPlan around_value(EditPlan p, std::size_t delimiter_len, std::size_t value_len) noexcept {
    p.delimiter_len = delimiter_len;
    p.value_len = value_len;
    p.head_joined = p.head != 0;
    p.value = true;
    p.tail_joined = p.tail != 0;
    return p;
}

// Copies `len` bytes to `out`; the place after them.
char *put(char *out, const char *bytes, std::size_t len) noexcept {
    if (len != 0) std::memcpy(out, bytes, len);
    return out + len;
}

// Writes `count` copies of `d` to `out`, doubling what is already written; the place after them.
char *repeat(char *out, std::string_view d, std::size_t count) noexcept {
    std::size_t total = count * d.size();
    if (total == 0) return out;
    std::memcpy(out, d.data(), d.size());
    for (std::size_t done = d.size(); done < total; done *= 2) std::memcpy(out + done, out, std::min(done, total - done));
    return out + total;
}

}  // namespace

std::size_t EditPlan::size() const noexcept {
    std::size_t delimiters = 0, delimiter_bytes = 0, len = 0;
    if (__builtin_add_overflow(fill, std::size_t{head_joined} + std::size_t{tail_joined}, &delimiters) ||
        __builtin_mul_overflow(delimiters, delimiter_len, &delimiter_bytes) ||
        __builtin_add_overflow(head + tail + (value ? value_len : 0), delimiter_bytes, &len))
        return SIZE_MAX;
    return len;
}

EditPlan plan_put(std::string_view source, std::string_view delimiter, long field_no, std::size_t value_len) noexcept {
    EditPlan p;
    if (!delimiter.empty() && field_no == 1) {
        tail_after_field(source, delimiter, 0, p);
    } else if (!delimiter.empty() && field_no > 1) {
        std::size_t before = nth_occurrence(source, delimiter, field_no - 1);
        if (before != npos) {
            p.head = before;
            tail_after_field(source, delimiter, before + delimiter.size(), p);
        } else {
            fill_to_field(source, delimiter, field_no, p);
        }
    }
    return around_value(p, delimiter.size(), value_len);
}

EditPlan plan_insert(std::string_view source, std::string_view delimiter, long field_no,
                     std::size_t value_len) noexcept {
    EditPlan p;
    if (!delimiter.empty() && field_no < 1) {
        p.head = source.size();
    } else if (!delimiter.empty() && field_no == 1) {
        p.tail = source.size();
    } else if (!delimiter.empty()) {
        std::size_t before = nth_occurrence(source, delimiter, field_no - 1);
        if (before != npos) {
            p.head = before;
            p.tail_at = before + delimiter.size();
            p.tail = source.size() - p.tail_at;
        } else {
            fill_to_field(source, delimiter, field_no, p);
        }
    }
    return around_value(p, delimiter.size(), value_len);
}

EditPlan plan_remove(std::string_view source, std::string_view delimiter, long field_no) noexcept {
    EditPlan p;
    if (source.empty() || delimiter.empty() || field_no < 1) return p;
    if (field_no == 1) {
        tail_after_field(source, delimiter, 0, p);
    } else {
        std::size_t before = nth_occurrence(source, delimiter, field_no - 1);
        if (before == npos) return p;
        p.head = before;
        tail_after_field(source, delimiter, before + delimiter.size(), p);
    }
    p.tail_joined = p.head != 0 && p.tail != 0;
    p.delimiter_len = delimiter.size();
    return p;
}

void write_edit(const EditPlan &plan, std::string_view source, std::string_view delimiter, std::string_view value,
                char *out) noexcept {
    delimiter = delimiter.substr(0, plan.delimiter_len);
    out = put(out, source.data(), plan.head);
    out = repeat(out, delimiter, plan.fill + (plan.head_joined ? 1u : 0u));
    if (plan.value) out = put(out, value.data(), plan.value_len);
    if (plan.tail_joined) out = put(out, delimiter.data(), delimiter.size());
    put(out, source.data() + plan.tail_at, plan.tail);
}

}  // namespace tallow::fields
