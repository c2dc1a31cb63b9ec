/*
 * Stands in for pybind11's dispatcher where methods are called without it, turning the C++
 * exception in flight into a Python error and attaching plain method descriptors to bound classes.
 */
#include "fast_methods.h"

namespace tallow::python {

void raise_current_exception() noexcept {
    try {
        // A bare throw with no exception in flight would end the process.
        throw;
    } catch (py::error_already_set &e) {
        e.restore();
    } catch (...) {
        if (py::detail::apply_exception_translators(py::detail::get_local_internals().registered_exception_translators))
            return;
        if (py::detail::apply_exception_translators(py::detail::get_internals().registered_exception_translators))
            return;
        PyErr_SetString(PyExc_SystemError, "Exception escaped from default exception translator!");
    }
}

void install_method(py::handle cls, PyMethodDef *def) {
    py::object method = py::reinterpret_steal<py::object>(PyDescr_NewMethod(reinterpret_cast<PyTypeObject *>(cls.ptr()), def));
    if (!method) throw py::error_already_set();
    py::setattr(cls, def->ml_name, method);
}

}  // namespace tallow::python
