// Methods called without pybind11's dispatch: plain vectorcall methods of a bound class,
// for the calls whose whole cost is comparable to the dispatch itself (a record packed or
// unpacked). Exceptions are translated as pybind11 translates them.
#pragma once

#include <Python.h>
#include <pybind11/pybind11.h>

namespace tallow::python {

namespace py = pybind11;

// The C++ object of type T held by `self`, an instance of the class the method was
// installed on (the method descriptor has checked that); TypeError when its constructor
// has not run.
template <class T>
T &self_value(PyObject *self) {
    auto *inst = reinterpret_cast<py::detail::instance *>(self);
    if (inst->simple_layout && inst->simple_holder_constructed && inst->simple_value_holder[0] != nullptr)
        return *static_cast<T *>(inst->simple_value_holder[0]);
    auto vh = reinterpret_cast<py::detail::instance *>(self)->get_value_and_holder();
    if (!vh.holder_constructed() || vh.value_ptr() == nullptr) throw py::type_error("the object is not initialised");
    return *static_cast<T *>(vh.value_ptr());
}

// Sets the Python error for the C++ exception being handled, as pybind11's dispatcher
// does (error_already_set restored, then the registered translators); call it from a
// catch (...) block.
void raise_current_exception() noexcept;

// Installs `def` (its flags METH_FASTCALL, with METH_KEYWORDS when it takes keywords) as a
// method of the bound class `cls`. `def` must outlive the class.
void install_method(py::handle cls, PyMethodDef *def);

}  // namespace tallow::python
