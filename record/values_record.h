// Record strings straight from and into values, for templates whose host record fits one
// host block: the C++ interface's pack and unpack without modelling the host record. Such
// a template is compiled once into steps, one per value.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tallow11/tallow11.hpp"

namespace tallow {

// The record functions' view of a template's steps.
struct TemplateSteps {
    static std::vector<std::uint32_t> &of(Template &t) noexcept { return t.steps_; }
    static std::span<const std::uint32_t> of(const Template &t) noexcept { return t.steps_; }
};

namespace record {

// The steps of a template read by LayoutReader into `layout`, when pack_values and
// unpack_values give exactly what the host-record path gives for it: a template of 1 to
// 255 bytes that reads to its end with no zero byte, whose host record leaves room in one
// host block (so that no field ever meets the block's end), and with at most 32768 values
// (the most a record string can hold). Empty otherwise. A step holds its value's kind in
// its low byte (the index of its Value alternative, or 6 for a fixed string), a fixed
// string's width in the next 16 bits, and kEntryStart on the first value of each entry.
inline constexpr std::uint32_t kEntryStart = 1u << 24;
std::vector<std::uint32_t> value_steps(std::string_view tmpl, const TemplateLayout &layout);

// The record string of `values` by a template's steps: numbers as their variables hold
// them, each string as its length word and bytes (a fixed string without its trailing
// spaces). Throws what tallow::pack throws, in the order it checks: a count of values
// other than the steps' (std::invalid_argument), then the first value of the wrong type
// (RecordError), fixed string longer than its field or string longer than 65535 bytes,
// then a record string longer than 65535 bytes. `out` is replaced by the record string
// only once every check has passed.
void pack_values(std::span<const std::uint32_t> steps, const std::vector<Value> &values, std::string &out);

// Appends to `out` the values of `record` (at most 65535 bytes) by a template's steps, one
// per step. The record may end where an entry ends (the values after it are zeros, fixed
// strings of zero bytes and empty strings, as a fresh host record holds) or run past the
// last. Returns kOk, or the result code tallow::unpack raises (`out` then partly filled).
std::int16_t unpack_values(std::span<const std::uint32_t> steps, std::string_view record, std::vector<Value> &out);

}  // namespace record
}  // namespace tallow
