// The delimited-field part of the C++ interface: the kernels on the caller's own bytes,
// with true counts and field numbers, std::length_error for an input or a result longer
// than a host string, and the empty string where an export gives the null handle.
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>

#include "fields/kernels/field_editing.h"
#include "fields/kernels/field_reading.h"
#include "fields/kernels/field_search.h"
#include "fields/kernels/limits.h"
#include "fields/kernels/replace_delimiters.h"
#include "tallow11/tallow11.hpp"

namespace tallow {
namespace {

// Throws std::length_error, naming `function`, when any of `inputs` is longer than a
// host string.
void require_host_sized(const char *function, std::initializer_list<std::string_view> inputs) {
    // A string of exactly kLongestString bytes passes. Callers run this before a kernel sees the
    // bytes.
    for (std::string_view s : inputs)
        if (s.size() > fields::kLongestString)
            throw std::length_error(std::string("tallow::") + function + ": an input is longer than 65535 bytes");
}

// The edited string that `plan` describes; std::length_error, naming `function`, when it
// is longer than a host string.
std::string edited(const char *function, const fields::EditPlan &plan, std::string_view source,
                   std::string_view delimiter, std::string_view value) {
    // The size is known from the plan, so a result that is too long is refused before anything is
    // allocated. Inputs that each pass the length test can still add up to too much.
    std::size_t len = plan.size();
    if (len > fields::kLongestString)
        throw std::length_error(std::string("tallow::") + function + ": the result is longer than 65535 bytes");
    std::string out(len, '\0');
    // The source, delimiter and value must be the ones the plan was made from, since out has
    // exactly the size the plan gave.
    fields::write_edit(plan, source, delimiter, value, out.data());
    return out;
}

}  // namespace

// The result is a view, not a string of its own: copy it if it must outlive or survive changes to
// the caller's bytes.
std::string_view field(std::string_view source, std::string_view delimiter, int field_no) {
    require_host_sized("field", {source, delimiter});
    return fields::get_field(source, delimiter, field_no);
}

// The length test bounds the count, so the narrowing to int is harmless: 65535 one-byte delimiters
// separate 65536 fields, more than 16 bits could hold.
int count_fields(std::string_view source, std::string_view delimiter) {
    require_host_sized("count_fields", {source, delimiter});
    return static_cast<int>(fields::count_fields(source, delimiter));
}

int count_delimiters(std::string_view source, std::string_view delimiter) {
    require_host_sized("count_delimiters", {source, delimiter});
    return static_cast<int>(fields::count_delimiters(source, delimiter));
}

long find_delimiter(std::string_view source, std::string_view delimiter, int occurrence_no) {
    require_host_sized("find_delimiter", {source, delimiter});
    return static_cast<long>(fields::find_delimiter(source, delimiter, occurrence_no));
}

int tell_field(std::string_view source, std::string_view delimiter, long position) {
    require_host_sized("tell_field", {source, delimiter});
    return static_cast<int>(fields::tell_field(source, delimiter, position));
}

// The search text is held to the same length limit as the source. With mode 1 + 4, a whole-field
// match that ignores case, "EARTH" is found in "Mercury,Venus,Earth" as field 3.
int find_field(std::string_view source, std::string_view delimiter, int start_field, std::string_view search_text,
               int mode) {
    require_host_sized("find_field", {source, delimiter, search_text});
    return static_cast<int>(fields::find_field(source, delimiter, start_field, search_text, mode));
}

std::string put_field(std::string_view source, std::string_view delimiter, int field_no, std::string_view new_value) {
    require_host_sized("put_field", {source, delimiter, new_value});
    // The plan needs just the length of the value; its bytes are used when the edit is written.
    // Putting "X" as field 5 of "a,b,c" adds two delimiters and one byte, giving the 8 bytes
    // "a,b,c,,X".
    return edited("put_field", fields::plan_put(source, delimiter, field_no, new_value.size()), source, delimiter,
                  new_value);
}

std::string insert_field(std::string_view source, std::string_view delimiter, int field_no,
                         std::string_view new_value) {
    require_host_sized("insert_field", {source, delimiter, new_value});
    // The field that had this number moves up by one: "c" inserted as field 3 of "a,b,d" gives
    // "a,b,c,d".
    return edited("insert_field", fields::plan_insert(source, delimiter, field_no, new_value.size()), source,
                  delimiter, new_value);
}

std::string remove_field(std::string_view source, std::string_view delimiter, int field_no) {
    require_host_sized("remove_field", {source, delimiter});
    // Nothing is put in, hence the empty value. A delimiter goes with the field, so later fields
    // move down by one and insert_field with the same number can restore the row.
    return edited("remove_field", fields::plan_remove(source, delimiter, field_no), source, delimiter, {});
}

std::string replace_delimiters(std::string_view source, std::string_view old_delimiter,
                               std::string_view new_delimiter) {
    require_host_sized("replace_delimiters", {source, old_delimiter, new_delimiter});
    fields::Replacement r = fields::plan_replace(source, old_delimiter, new_delimiter.size());
    // A longer new delimiter can push the result over the limit though the inputs passed: 40000
    // commas, each replaced by two bytes, would need 80000.
    if (r.size > fields::kLongestString)
        throw std::length_error("tallow::replace_delimiters: the result is longer than 65535 bytes");
    std::string out(r.size, '\0');
    // write_replaced is not given the plan, so it must get the same source and delimiters that
    // r.size was computed from, or the bytes written would not match the buffer. For "a,b" and " |
    // " that is 5 bytes.
    fields::write_replaced(source, old_delimiter, new_delimiter, out.data());
    return out;
}

}  // namespace tallow
