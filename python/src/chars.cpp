/*
 * Turns a UTF-8 failure into a Python exception, finding the argument by name and its character
 * index from the byte offset.
 */
#include "chars.h"

#include <Python.h>

namespace tallow::python {

void raise_not_utf8(const tallow::utf8::InvalidUtf8 &e, std::initializer_list<NamedText> args) {
    for (const NamedText &arg : args) {
        if (std::string_view(arg.cpp_name) != e.argument()) continue;
        // the bytes before the offset are valid: their characters are the str's index
        auto index = static_cast<Py_ssize_t>(tallow::utf8::length(arg.bytes.substr(0, e.offset())));
        PyObject *error = PyObject_CallFunction(PyExc_UnicodeEncodeError, "sOnns", "utf-8", arg.obj.ptr(), index,
                                                index + 1, "surrogates not allowed");
        // On null, building the exception failed and Python's error is already set, so the throw
        // below carries that one.
        if (error != nullptr) {
            PyErr_SetObject(PyExc_UnicodeEncodeError, error);
            Py_DECREF(error);
        }
        throw py::error_already_set();
    }
    // Reached when no argument bears the reported name.
    throw py::value_error(e.what());
}

}  // namespace tallow::python
