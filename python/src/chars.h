// str arguments on the character functions (tallow::utf8): a str always arrives as valid
// UTF-8 unless it holds a lone surrogate, such as the escapes of bytes that were decoded
// with surrogateescape; that is a UnicodeEncodeError at the surrogate's index, as
// str.encode() raises it.
#pragma once

#include <pybind11/pybind11.h>

#include <initializer_list>
#include <string_view>

#include "tallow11/tallow11.hpp"

namespace tallow::python {

namespace py = pybind11;

// One text argument of a call: the name the C++ function gives it, the Python object and
// the bytes it was read as.
struct NamedText {
    const char *cpp_name;
    py::handle obj;
    std::string_view bytes;
};

// Raises UnicodeEncodeError for the argument that `e` names, at the index of its first
// lone surrogate.
[[noreturn]] void raise_not_utf8(const tallow::utf8::InvalidUtf8 &e, std::initializer_list<NamedText> args);

// Runs `call` (a character function on the arguments `args`), turning InvalidUtf8 into
// UnicodeEncodeError.
template <class Call>
auto on_chars(std::initializer_list<NamedText> args, Call call) {
    try {
        return call();
    } catch (const tallow::utf8::InvalidUtf8 &e) {
        raise_not_utf8(e, args);
    }
}

}  // namespace tallow::python
