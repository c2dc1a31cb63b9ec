#include "errors.h"

#include <stdexcept>

#include "tallow11/tallow11.hpp"

namespace tallow::python {

namespace {

// tallow11.RecordError, looked up when first raised: it is defined in Python beside the
// extension. Kept for the process's life, never released (no destructor runs after the
// interpreter has ended).
py::handle record_error_class() {
    static PyObject *cls = py::object(py::module_::import("tallow11._errors").attr("RecordError")).release().ptr();
    return cls;
}

}  // namespace

void raise_record_error(int code, const std::string &message, std::optional<std::size_t> offset) {
    py::object error = record_error_class()(code, message, offset ? py::cast(*offset) : py::none());
    PyErr_SetObject(record_error_class().ptr(), error.ptr());
    throw py::error_already_set();
}

void register_errors() {
    py::register_exception_translator([](std::exception_ptr thrown) {
        try {
            if (thrown) std::rethrow_exception(thrown);
        } catch (const tallow::RecordError &e) {
            try {
                raise_record_error(e.code(), e.what(), std::nullopt);
            } catch (py::error_already_set &raised) {
                raised.restore();
            }
        } catch (const std::length_error &e) {
            PyErr_Format(PyExc_ValueError, "%s (a string holds at most 65535 bytes)", e.what());
        }
    });
}

}  // namespace tallow::python
