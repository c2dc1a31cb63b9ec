/*
 * Turns a Python integer argument into a long long within the caller's range and throws a Python
 * exception for anything else.
 */
#include "numbers.h"

#include <string>

namespace tallow::python {

long long read_integer(py::handle obj, const char *function, const char *name, long long low, long long high) {
    if (PyFloat_Check(obj.ptr()) || !PyIndex_Check(obj.ptr())) {
        throw py::type_error(std::string(function) + "(): " + name + " must be an integer, not " +
                             Py_TYPE(obj.ptr())->tp_name);
    }
    // PyNumber_Index returns a new reference, which the object takes over and releases.
    py::object index = py::reinterpret_steal<py::object>(PyNumber_Index(obj.ptr()));
    if (!index) throw py::error_already_set();
    int overflow = 0;
    long long value = PyLong_AsLongLongAndOverflow(index.ptr(), &overflow);
    // -1 is also a valid value, so only a pending Python error marks a failure.
    if (value == -1 && PyErr_Occurred()) throw py::error_already_set();
    // On overflow the value is -1 with no exception set, which could pass the range test, so the
    // flag is tested too.
    if (overflow != 0 || value < low || value > high) {
        PyErr_Format(PyExc_OverflowError, "%s(): %s = %S is out of range (%lld to %lld)", function, name, index.ptr(),
                     low, high);
        throw py::error_already_set();
    }
    return value;
}

}  // namespace tallow::python
