// Editing a delimited string: put a new value into a field, insert one as a new field,
// remove a field. Each edit is planned first (which pieces of the source it keeps and
// its exact length), then written into a buffer of that length that the caller provides.
#pragma once

#include <cstddef>
#include <string_view>

namespace tallow::fields {

// The pieces of an edited string, in order: the first `head` bytes of the source; a
// delimiter when `head_joined`; `fill` more delimiters; the new value when `value`; a
// delimiter when `tail_joined`; then `tail` bytes of the source from offset `tail_at`.
// `delimiter_len` and `value_len` are the lengths the plan was made for: the write step
// uses no more of the delimiter and the value than that.
struct EditPlan {
    std::size_t delimiter_len = 0;
    std::size_t value_len = 0;
    std::size_t head = 0;
    bool head_joined = false;
    std::size_t fill = 0;
    bool value = false;
    bool tail_joined = false;
    std::size_t tail_at = 0;
    std::size_t tail = 0;

    // The exact length of the edited string; SIZE_MAX when it cannot be counted (a
    // filler of more delimiters than memory holds): in either case over kLongestString
    // means the result does not fit in a host string.
    std::size_t size() const noexcept;
};

// `source` with field `field_no` replaced by a value of `value_len` bytes; a field
// beyond the last is reached by adding empty fields. The value alone when `delimiter`
// is empty or `field_no` is below 1. An empty first or last field next to the edited one
// is dropped together with its delimiter.
EditPlan plan_put(std::string_view source, std::string_view delimiter, long field_no, std::size_t value_len) noexcept;

// `source` with a value of `value_len` bytes inserted as field `field_no`, before the
// field of that number; appended when `field_no` is below 1; reached by adding empty
// fields beyond the last. The value alone when `delimiter` is empty.
EditPlan plan_insert(std::string_view source, std::string_view delimiter, long field_no,
                     std::size_t value_len) noexcept;

// `source` without field `field_no` and one delimiter next to it. An empty plan (size
// 0) when the result is empty, when either string is empty, the field does not exist or
// its number is below 1.
EditPlan plan_remove(std::string_view source, std::string_view delimiter, long field_no) noexcept;

// Writes the edited string that `plan` describes into `out`, which holds exactly
// plan.size() bytes (at most kLongestString). `source`, `delimiter` and `value` are the
// strings the plan was made from (the same bytes, possibly at another address), at least
// as long as the plan says; `out` may not overlap them.
void write_edit(const EditPlan &plan, std::string_view source, std::string_view delimiter, std::string_view value,
                char *out) noexcept;

}  // namespace tallow::fields
