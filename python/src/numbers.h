// Integer arguments of the Python functions, range-checked: a number that does not fit
// is an OverflowError, never a value wrapped into range.
#pragma once

#include <pybind11/pybind11.h>

#include <climits>

namespace tallow::python {

namespace py = pybind11;

// `obj` as an integer from `low` to `high`: TypeError when it is not an integer (a float
// included), OverflowError outside the range. The messages name `function` and `name`.
long long read_integer(py::handle obj, const char *function, const char *name, long long low, long long high);

// The common case: a field, item, occurrence or start number, or a width, at the C++
// interface's full width (int).
inline int read_int(py::handle obj, const char *function, const char *name) {
    return static_cast<int>(read_integer(obj, function, name, INT_MIN, INT_MAX));
}

}  // namespace tallow::python
