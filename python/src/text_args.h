// Text arguments and results of the Python functions: str or bytes in, the same kind out.
#pragma once

#include <Python.h>
#include <pybind11/pybind11.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tallow::python {

namespace py = pybind11;

// Which kind of text a call was given, and so gives back.
enum class Kind { Bytes, Str };

// The most bytes a string may hold: a host string's length is 16 bits.
inline constexpr std::size_t kMaxString = 65535;

// True for the objects whose memory is read as text, as it is: bytes, bytearray, a
// memoryview of single bytes, mmap. Every other buffer (a numpy array, array.array, ...)
// is no text; the bulk calls read a numpy array or a pandas Series element by element.
bool is_raw_text(py::handle obj);

// The bytes of one text argument: one of the objects above read in place, or a str as UTF-8
// with surrogateescape (so that a str decoded that way gives back the very bytes it came
// from). Keeps the object, or its buffer, alive and unchanged for as long as it lives.
class TextArg {
public:
    // The text `obj` holds; nullopt when it is neither a str nor raw text (is_raw_text).
    // A str that holds a surrogate outside the escape range raises UnicodeEncodeError; a
    // memoryview that is not C-contiguous, TypeError.
    static std::optional<TextArg> from(py::handle obj);

    TextArg(TextArg &&other) noexcept;
    TextArg &operator=(TextArg &&) = delete;
    TextArg(const TextArg &) = delete;
    TextArg &operator=(const TextArg &) = delete;
    ~TextArg();

    Kind kind() const noexcept { return kind_; }
    std::string_view view() const noexcept { return bytes_; }

private:
    TextArg() = default;

    Kind kind_ = Kind::Bytes;
    std::string_view bytes_;
    py::object owner_;       // the str or bytes object, or the encoded bytes of a str
    Py_buffer buffer_{};     // held for a bytes-like object other than bytes
    bool has_buffer_ = false;
};

// The name of a kind, for messages.
const char *kind_name(Kind kind) noexcept;

// A Python str or bytes holding `bytes`, by `kind`.
py::object make_text(Kind kind, std::string_view bytes);

// The text arguments of one call, read and checked together: each is a str or bytes-like,
// at most 65535 bytes long, and all are of one kind, which is the kind of the result.
class TextCall {
public:
    explicit TextCall(const char *function) : function_(function) {}

    // Argument `name` as text: TypeError when it is not text or not of the kind of the
    // arguments before it; ValueError when it is longer than 65535 bytes.
    TextArg text(py::handle obj, const char *name);
    // The kind of the arguments read so far (bytes when none was read).
    Kind kind() const noexcept { return kind_.value_or(Kind::Bytes); }
    // Takes `kind` as that of the arguments, as if one of them had been read.
    void expect(Kind kind, const char *name);
    // The result `bytes` in the call's kind.
    py::object result(std::string_view bytes) const { return make_text(kind(), bytes); }
    const char *function() const noexcept { return function_; }

private:
    const char *function_;
    std::optional<Kind> kind_;
    const char *first_name_ = nullptr;
};

// `obj` as bytes-like data (a record string or a stream): TypeError for a str or anything
// else; ValueError when `limit` is set and it is longer.
TextArg binary_arg(py::handle obj, const char *function, const char *name,
                   std::optional<std::size_t> limit = kMaxString);

// For the functions that take an iterable of lines: TypeError unless `lines` is one.
void require_lines(const TextCall &call, py::handle lines);
// "f(): line 3", naming line `number` of such an iterable in messages.
std::string line_what(const TextCall &call, std::size_t number);
// The TypeError for line `number`, the object `item`, that is no str or bytes (`line`
// empty) or not of the call's kind.
py::type_error line_refused(const TextCall &call, const std::optional<TextArg> &line, py::handle item,
                            std::size_t number);

// The ValueError for a string of `size` bytes, longer than a string may be.
[[noreturn]] void throw_too_long(const std::string &what, std::size_t size);

}  // namespace tallow::python
