// Item values between Python and the C++ interface: int for % and &, float for ! and #,
// decimal.Decimal for @, str or bytes for strings.
#pragma once

#include <pybind11/pybind11.h>

#include <string>
#include <string_view>

#include "text_args.h"
#include "tallow11/tallow11.hpp"

namespace tallow::python {

namespace py = pybind11;

// Puts `what` before the reason of the UnicodeError being raised, then raises it on
// (py::error_already_set).
[[noreturn]] void raise_named_unicode_error(const std::string &what);

// How the string items of a template's records become str and str values bytes: a codec
// Python knows, by its name ("utf-8", "cp1252", "latin-1", ...), and its error handler.
struct StringCodec {
    std::string encoding = "utf-8";  // the codec's own name, as codecs.lookup() gives it
    std::string errors = "strict";
    bool utf8_strict = true;         // strict UTF-8, decoded and encoded without a look-up

    // The codec named `encoding` with `errors`: LookupError for a name Python does not
    // know, as codecs.lookup() and codecs.lookup_error() raise it.
    static StringCodec named(const std::string &encoding, const std::string &errors);
    // `bytes` decoded; a UnicodeDecodeError names what `name()` gives ("unpack(): item 3"),
    // made only then.
    template <class Name>
    py::object decode(std::string_view bytes, Name name) const {
        auto len = static_cast<Py_ssize_t>(bytes.size());
        PyObject *text = utf8_strict ? PyUnicode_DecodeUTF8(bytes.data(), len, "strict")
                                     : PyUnicode_Decode(bytes.data(), len, encoding.c_str(), errors.c_str());
        if (text == nullptr) raise_named_unicode_error(name());
        return py::reinterpret_steal<py::object>(text);
    }
    // The str `obj` encoded; a UnicodeEncodeError names what `name()` gives.
    template <class Name>
    std::string encode(py::handle obj, Name name) const {
        if (utf8_strict) {
            Py_ssize_t len = 0;
            const char *utf8 = PyUnicode_AsUTF8AndSize(obj.ptr(), &len);
            if (utf8 == nullptr) raise_named_unicode_error(name());
            return std::string(utf8, static_cast<std::size_t>(len));
        }
        PyObject *bytes = PyUnicode_AsEncodedString(obj.ptr(), encoding.c_str(), errors.c_str());
        if (bytes == nullptr) raise_named_unicode_error(name());
        py::object held = py::reinterpret_steal<py::object>(bytes);
        if (!PyBytes_Check(bytes)) throw py::type_error(name() + ": the codec " + encoding + " gives no bytes");
        return std::string(PyBytes_AS_STRING(bytes), static_cast<std::size_t>(PyBytes_GET_SIZE(bytes)));
    }
};

// What one item holds, as the template gives it.
struct ItemType {
    char type;   // '%', '&', '!', '#', '@' or '$'
    bool fixed;  // a "$*n" string
    int width;   // n of "$*n"
};

// The item text of a type: "%", "$", "$*12", ...
std::string type_text(const ItemType &item);

// `obj` as the value of item `item_no` of type `item`: an int in range for % and &
// (OverflowError outside it), a float or int for ! (OverflowError when it is finite and
// too large for a single) and #, a Decimal of at most four places or an int for @
// (ValueError for more places, OverflowError outside the 64-bit range), a str (encoded by
// `codec`) or bytes for a string. TypeError for any other type.
tallow::Value to_value(py::handle obj, const ItemType &item, const char *function, int item_no,
                       const StringCodec &codec);

// A value as Python gives it back: a string as bytes for Kind::Bytes, else decoded by
// `codec` (a UnicodeDecodeError names the function and item `item_no`).
py::object from_value(const tallow::Value &value, Kind strings, const StringCodec &codec, const char *function,
                      int item_no);

}  // namespace tallow::python
