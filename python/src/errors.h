// The Python exceptions raised for the C++ interface's errors.
#pragma once

#include <pybind11/pybind11.h>

#include <optional>
#include <string>

namespace tallow::python {

namespace py = pybind11;

// Makes tallow::RecordError raise tallow11.RecordError (with .code) and std::length_error
// a ValueError that names the limit. Called once when the module is made.
void register_errors();

// Raises tallow11.RecordError for `code` with `message`, and `offset` as its .offset.
[[noreturn]] void raise_record_error(int code, const std::string &message, std::optional<std::size_t> offset);

}  // namespace tallow::python
