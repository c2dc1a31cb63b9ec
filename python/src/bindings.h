// The parts of the extension module, one per family of functions; module.cpp calls each.
#pragma once

#include <pybind11/pybind11.h>

namespace tallow::python {

namespace py = pybind11;

void bind_fields(py::module_ &m);   // field() ... replace_delimiters()
void bind_strutil(py::module_ &m);  // trim() ... translate()
void bind_bulk(py::module_ &m);     // fields(), and count_fields() over many lines
void bind_record(py::module_ &m);   // Template, its layout and its record functions
void bind_stream(py::module_ &m);   // pack_stream() and Template.iter_unpack()
void bind_columns(py::module_ &m);  // Template.unpack_columns() and the packing of columns

}  // namespace tallow::python
