/*
 * Reads Python objects as spans of bytes for the C++ code and builds Python objects from bytes
 * again. TextArg::from sorts an object by type and stores, beside the view, whatever keeps those
 * bytes valid: a reference, a newly encoded bytes object or an exported buffer. A view therefore
 * must not outlive its TextArg. TextCall reads the arguments of one call in turn through it; the
 * first fixes the kind and each later one is compared with it. Everything here works on Python
 * objects, so the caller must hold the GIL.
 */
#include "text_args.h"

#include <utility>

namespace tallow::python {

namespace {

// mmap.mmap, looked up once and kept for the process's life.
PyObject *mmap_type() {
    // release() gives the reference up without dropping it, so nothing is decremented at process
    // exit, when the interpreter may already be gone.
    static PyObject *type = py::object(py::module_::import("mmap").attr("mmap")).release().ptr();
    return type;
}

// A memoryview whose items are single bytes (format B, b or c).
bool is_byte_view(py::handle obj) {
    const Py_buffer *view = PyMemoryView_GET_BUFFER(obj.ptr());
    const char *format = view->format;
    // '@' only states native layout, so "@B" counts as "B". A null format means unsigned bytes,
    // and the test for a closing zero turns away longer formats such as "BB".
    if (format != nullptr && format[0] == '@') ++format;
    bool bytes = format == nullptr || ((format[0] == 'B' || format[0] == 'b' || format[0] == 'c') && format[1] == 0);
    return bytes && view->itemsize == 1;
}

}  // namespace

bool is_raw_text(py::handle obj) {
    if (PyBytes_Check(obj.ptr()) || PyByteArray_Check(obj.ptr())) return true;
    if (PyMemoryView_Check(obj.ptr())) return is_byte_view(obj);
    // The buffer test comes first, so mmap is imported only once an object that exports a buffer
    // turns up.
    return PyObject_CheckBuffer(obj.ptr()) && PyObject_IsInstance(obj.ptr(), mmap_type()) == 1;
}

std::optional<TextArg> TextArg::from(py::handle obj) {
    TextArg arg;
    if (PyBytes_Check(obj.ptr())) {
        arg.kind_ = Kind::Bytes;
        arg.bytes_ = {PyBytes_AS_STRING(obj.ptr()), static_cast<std::size_t>(PyBytes_GET_SIZE(obj.ptr()))};
        arg.owner_ = py::reinterpret_borrow<py::object>(obj);
        return arg;
    }
    if (PyUnicode_Check(obj.ptr())) {
        arg.kind_ = Kind::Str;
        Py_ssize_t size = 0;
        // The UTF-8 form is cached in the str itself; it fails only for surrogates.
        if (const char *utf8 = PyUnicode_AsUTF8AndSize(obj.ptr(), &size)) {
            arg.bytes_ = {utf8, static_cast<std::size_t>(size)};
            arg.owner_ = py::reinterpret_borrow<py::object>(obj);
            return arg;
        }
        PyErr_Clear();
        PyObject *encoded = PyUnicode_AsEncodedString(obj.ptr(), "utf-8", "surrogateescape");
        if (encoded == nullptr) throw py::error_already_set();
        arg.owner_ = py::reinterpret_steal<py::object>(encoded);
        arg.bytes_ = {PyBytes_AS_STRING(encoded), static_cast<std::size_t>(PyBytes_GET_SIZE(encoded))};
        return arg;
    }
    if (is_raw_text(obj)) {
        // one contiguous run of bytes, or a TypeError (a strided memoryview)
        if (PyMemoryView_Check(obj.ptr()) && !PyBuffer_IsContiguous(PyMemoryView_GET_BUFFER(obj.ptr()), 'C'))
            throw py::type_error("a memoryview that is not one contiguous run of bytes cannot be read as text");
        // While this export is held, a bytearray refuses to be resized and an mmap to be closed,
        // which keeps the pointer valid. The flag is set only after success, so a throw here
        // releases nothing.
        if (PyObject_GetBuffer(obj.ptr(), &arg.buffer_, PyBUF_SIMPLE) != 0) throw py::error_already_set();
        arg.has_buffer_ = true;
        arg.kind_ = Kind::Bytes;
        arg.bytes_ = {static_cast<const char *>(arg.buffer_.buf), static_cast<std::size_t>(arg.buffer_.len)};
        return arg;
    }
    return std::nullopt;
}

// The view can be copied as it is, because moving the owner or the buffer record leaves the bytes
// where they are. Clearing the other's flag makes sure that the buffer is released once.
TextArg::TextArg(TextArg &&other) noexcept
    : kind_(other.kind_),
      bytes_(other.bytes_),
      owner_(std::move(other.owner_)),
      buffer_(other.buffer_),
      has_buffer_(std::exchange(other.has_buffer_, false)) {}

TextArg::~TextArg() {
    if (has_buffer_) PyBuffer_Release(&buffer_);
}

const char *kind_name(Kind kind) noexcept { return kind == Kind::Str ? "str" : "bytes"; }

py::object make_text(Kind kind, std::string_view bytes) {
    PyObject *obj = kind == Kind::Str
                        ? PyUnicode_DecodeUTF8(bytes.data(), static_cast<Py_ssize_t>(bytes.size()), "surrogateescape")
                        : PyBytes_FromStringAndSize(bytes.data(), static_cast<Py_ssize_t>(bytes.size()));
    if (obj == nullptr) throw py::error_already_set();
    return py::reinterpret_steal<py::object>(obj);
}

// Looks at the object without starting to iterate, so a generator loses no line. A single str or
// bytes is a sequence too and passes.
void require_lines(const TextCall &call, py::handle lines) {
    if (!PyIter_Check(lines.ptr()) && !PySequence_Check(lines.ptr()) && !py::hasattr(lines, "__iter__"))
        throw py::type_error(std::string(call.function()) + "(): lines must be an iterable of str or bytes, not " +
                             Py_TYPE(lines.ptr())->tp_name);
}

std::string line_what(const TextCall &call, std::size_t number) {
    return std::string(call.function()) + "(): line " + std::to_string(number);
}

// Builds the exception for the caller to throw. The empty case must be handled first, since the
// second message reads the line's kind.
py::type_error line_refused(const TextCall &call, const std::optional<TextArg> &line, py::handle item,
                            std::size_t number) {
    std::string what = line_what(call, number);
    if (!line) return py::type_error(what + " must be str or bytes, not " + Py_TYPE(item.ptr())->tp_name);
    return py::type_error(what + " is " + kind_name(line->kind()) + " but the delimiter is " + kind_name(call.kind()) +
                          "; pass all text as str or all as bytes");
}

void throw_too_long(const std::string &what, std::size_t size) {
    throw py::value_error(what + " is " + std::to_string(size) +
                          " bytes long; a string holds at most 65535 bytes");
}

TextArg TextCall::text(py::handle obj, const char *name) {
    std::optional<TextArg> arg = TextArg::from(obj);
    if (!arg) {
        throw py::type_error(std::string(function_) + "(): " + name + " must be str or bytes, not " +
                             Py_TYPE(obj.ptr())->tp_name);
    }
    expect(arg->kind(), name);
    // The limit counts encoded bytes, not characters: a str of 40000 "é" is 80000 bytes and is
    // refused.
    if (arg->view().size() > kMaxString) throw_too_long(std::string(function_) + "(): " + name, arg->view().size());
    return std::move(*arg);
}

// Keeps the pointer `name`, not a copy, so the string must live as long as the TextCall. After a
// str "a", a bytes argument "b" gives "a is str but b is bytes".
void TextCall::expect(Kind kind, const char *name) {
    if (!kind_) {
        kind_ = kind;
        first_name_ = name;
    } else if (*kind_ != kind) {
        throw py::type_error(std::string(function_) + "(): " + first_name_ + " is " + kind_name(*kind_) + " but " +
                             name + " is " + kind_name(kind) + "; pass all text as str or all as bytes");
    }
}

TextArg binary_arg(py::handle obj, const char *function, const char *name, std::optional<std::size_t> limit) {
    // A str is sorted out before TextArg::from, which would accept it and encode it.
    std::optional<TextArg> arg = PyUnicode_Check(obj.ptr()) ? std::nullopt : TextArg::from(obj);
    if (!arg) {
        throw py::type_error(std::string(function) + "(): " + name + " must be bytes, not " +
                             Py_TYPE(obj.ptr())->tp_name);
    }
    if (limit && arg->view().size() > *limit) throw_too_long(std::string(function) + "(): " + name, arg->view().size());
    return std::move(*arg);
}

}  // namespace tallow::python
