// The extension module tallow11._tallow11: the C++ interface for Python. The package's
// __init__.py re-exports its names.
#include "bindings.h"
#include "errors.h"
#include "tallow11/tallow11.hpp"

PYBIND11_MODULE(_tallow11, m) {
    namespace py = pybind11;
    // every docstring starts with the function's own signature line
    py::options options;
    options.disable_function_signatures();

    m.doc() = "The TALLOW11 string functions: delimited fields, text utilities and record strings.";
    tallow::python::register_errors();
    tallow::python::bind_fields(m);
    tallow::python::bind_strutil(m);
    tallow::python::bind_bulk(m);
    tallow::python::bind_record(m);
    tallow::python::bind_stream(m);
    tallow::python::bind_columns(m);

    m.def("result_text", &tallow_result_text, py::arg("code"), R"(result_text(code) -> str

The meaning of a record function's result code.

>>> tallow11.result_text(502)
'record string too short or damaged')");
    m.attr("__version__") = tallow_version();
}
