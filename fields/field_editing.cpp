// The editing exports of the delimited-field family: put a new value into a field,
// insert one as a new field, remove a field. Each plans its result with its kernel,
// makes one temporary of the exact length and has the kernel fill it; the arguments are
// only read.
#include <cstdint>

#include "fields/kernels/field_editing.h"
#include "fields/kernels/limits.h"
#include "host/host_strings.h"
#include "tallow11/tallow11.h"

using namespace tallow;

namespace {

// Makes the edited string: a temporary of exactly the planned length, filled from the
// arguments fetched again after it is made (making a string may move the others). The
// arguments keep the lengths read at the start: one that named no string then may name
// the result by now, and still counts as empty. The null handle when the result is
// longer than a host string can be, with nothing made, or when the host cannot make it.
// The temporary becomes the caller's.
HostString assemble(const fields::EditPlan &plan, std::size_t len, const HostArg &s, const HostArg &d,
                    const HostArg &v) noexcept {
    if (len > fields::kLongestString) return 0;
    HostString result = host_str_temp(nullptr, static_cast<std::uint16_t>(len));
    if (result == 0) return 0;
    fields::write_edit(plan, s.view(), d.view(), v.view(), reinterpret_cast<char *>(host_str_ptr(result)));
    return result;
}

}  // namespace

// A temporary holding `source` with field `field_no` replaced by `new_value`; a field
// beyond the last is reached by adding empty fields. `new_value` alone when `delimiter`
// is empty or `field_no` is below 1. The null handle when the result is empty, longer
// than 65535 bytes, or the host cannot make it.
HostString DS_PUTFIELD(HostString source, HostString delimiter, const int16_t *field_no, HostString new_value) {
    int16_t f = read_int16(field_no);
    HostArg s(source), d(delimiter), v(new_value);
    fields::EditPlan plan = fields::plan_put(s.view(), d.view(), f, v.len());
    return assemble(plan, plan.size(), s, d, v);
}

// A temporary holding `source` with `new_value` inserted as field `field_no`, before the
// field of that number; appended as a last field when `field_no` is below 1, and reached
// by adding empty fields when it lies beyond the last. `new_value` alone when
// `delimiter` is empty. The null handle when the result is empty, longer than 65535
// bytes, or the host cannot make it.
HostString DS_INSERTFIELD(HostString source, HostString delimiter, const int16_t *field_no, HostString new_value) {
    int16_t f = read_int16(field_no);
    HostArg s(source), d(delimiter), v(new_value);
    fields::EditPlan plan = fields::plan_insert(s.view(), d.view(), f, v.len());
    return assemble(plan, plan.size(), s, d, v);
}

// A temporary holding `source` without field `field_no` and one delimiter next to it.
// The null handle when the result is empty (no string is made), when either string is
// empty, the field does not exist or its number is below 1, or the host cannot make it.
HostString DS_REMOVEFIELD(HostString source, HostString delimiter, const int16_t *field_no) {
    int16_t f = read_int16(field_no);
    HostArg s(source), d(delimiter), none(0);
    fields::EditPlan plan = fields::plan_remove(s.view(), d.view(), f);
    std::size_t len = plan.size();
    if (len == 0) return 0;
    return assemble(plan, len, s, d, none);
}
