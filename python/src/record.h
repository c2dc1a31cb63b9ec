// tallow11.Template: a template read once, and the record functions that use it.
#pragma once

#include <pybind11/pybind11.h>

#include <memory>
#include <string_view>

#include "text_args.h"
#include "values.h"
#include "tallow11/tallow11.hpp"

namespace tallow::python {

namespace py = pybind11;

// A template, the kind of text it was given in, which is the kind of the strings its
// records give back, and the codec of those strings when they are str.
struct PyTemplate {
    std::shared_ptr<const tallow::Template> tmpl;
    Kind kind;
    StringCodec codec;
};

// The values of `record` by `tmpl`, as a tuple; `function` names the call in errors.
py::tuple unpack_record(const PyTemplate &tmpl, std::string_view record, const char *function = "unpack");

// The iterator over a stream of length-prefixed records (stream.cpp).
py::object iter_unpack(const PyTemplate &tmpl, py::handle data);

}  // namespace tallow::python
