// Item values between Python and the C++ interface: int for % and &, float for ! and #,
// decimal.Decimal for @, str or bytes for strings.
#pragma once

#include <pybind11/pybind11.h>

#include "text_args.h"
#include "tallow11/tallow11.hpp"

namespace tallow::python {

namespace py = pybind11;

// What one item holds, as the template gives it.
struct ItemType {
    char type;   // '%', '&', '!', '#', '@' or '$'
    bool fixed;  // a "$*n" string
    int width;   // n of "$*n"
};

// The item text of a type: "%", "$", "$*12", ...
std::string type_text(const ItemType &item);

// `obj` as the value of item `item_no` of type `item`: an int in range for % and &
// (OverflowError outside it), a float or int for ! (OverflowError when it is finite and
// too large for a single) and #, a Decimal of at most four places or an int for @
// (ValueError for more places, OverflowError outside the 64-bit range), a str (as UTF-8
// with surrogateescape) or bytes for a string. TypeError for any other type.
tallow::Value to_value(py::handle obj, const ItemType &item, const char *function, int item_no);

// A value as Python gives it back; a string in `strings`' kind.
py::object from_value(const tallow::Value &value, Kind strings);

}  // namespace tallow::python
