// The layout of a template for a person or a C compiler: the fields and slots of its
// host record with their offsets, sizes, types and items, and the items of its record
// string; or a C struct declaration that matches the host record byte for byte.
#pragma once

#include <string>
#include <string_view>

#include "tallow11/tallow11.hpp"

namespace tallow::cli {

// The picture of `tmpl` (whose bytes are `bytes`): the host record, one line per field or
// string slot and its total size, then the record string, one line per item, with the
// offset of each item (after a string, as a sum with the lengths of the strings before).
std::string layout_picture(const Template &tmpl);

// A C declaration of `struct name` whose members lie exactly where the host record's
// fields lie: packed, integers and reals of their widths, currency as int64_t
// (ten-thousandths), a fixed string as a char array, a string slot as uint32_t. A usage
// error when `name` is no C identifier, the template has a fault, or it lays out no byte.
std::string layout_c_struct(const Template &tmpl, std::string_view name);

}  // namespace tallow::cli
