// The text utilities: trim(), proper(), ... over the C++ interface.
#include <string>

#include "bindings.h"
#include "numbers.h"
#include "text_args.h"
#include "tallow11/tallow11.hpp"

namespace tallow::python {

namespace {

using Unary = std::string (*)(std::string_view);
using Binary = std::string (*)(std::string_view, std::string_view);
using Justify = std::string (*)(std::string_view, int, std::string_view);

// A function of one text: its result in the text's kind.
template <Unary f>
py::object unary(const char *function, py::handle s) {
    TextCall call(function);
    TextArg text = call.text(s, "s");
    return call.result(f(text.view()));
}

// A function of a text and a set of bytes, of the same kind.
template <Binary f>
py::object with_set(const char *function, py::handle s, py::handle chars, const char *name) {
    TextCall call(function);
    TextArg text = call.text(s, "s");
    TextArg set = call.text(chars, name);
    return call.result(f(text.view(), set.view()));
}

// A justification: `fill` None (the default) is a space of the text's kind.
template <Justify f>
py::object justify(const char *function, py::handle s, py::handle width, py::handle fill) {
    TextCall call(function);
    TextArg text = call.text(s, "s");
    int w = read_int(width, function, "width");
    if (fill.is_none()) return call.result(f(text.view(), w, " "));
    TextArg fill_text = call.text(fill, "fill");
    return call.result(f(text.view(), w, fill_text.view()));
}

// The docstring of a justification.
std::string justify_doc(const std::string &name, const std::string &where, const std::string &example) {
    return name + "(s, width, fill=\" \") -> str | bytes\n\n"
           "s set at the " + where + " of a field of abs(width) bytes, filled with the first\n"
           "byte of fill (a space when fill is empty); a longer s is cut to the width.\n\n"
           ">>> tallow11." + name + "(\"ab\", 6, \"*\")\n'" + example + "'";
}

}  // namespace

void bind_strutil(py::module_ &m) {
    m.def(
        "trim", [](py::handle s) { return unary<tallow::trim>("trim", s); }, py::arg("s"),
        R"(trim(s) -> str | bytes

s without spaces (0x20 only) at either end, inner runs of spaces made one.

>>> tallow11.trim("  a   b  c ")
'a b c')");
    m.def(
        "proper", [](py::handle s) { return unary<tallow::proper>("proper", s); }, py::arg("s"),
        R"(proper(s) -> str | bytes

s with the first letter of each word upper case and every other letter lower
case (A-Z and a-z only). Words are separated by space, . , ; / tab, LF and CR.

>>> tallow11.proper("hELLO wORLD, o'neil")
"Hello World, O'neil")");
    m.def(
        "reverse", [](py::handle s) { return unary<tallow::reverse>("reverse", s); }, py::arg("s"),
        R"(reverse(s) -> str | bytes

The bytes of s in reverse order (a str is reversed as its UTF-8 bytes).

>>> tallow11.reverse(b"abc")
b'cba')");

    static const std::string ljustify_doc = justify_doc("ljustify", "left", "ab****");
    static const std::string rjustify_doc = justify_doc("rjustify", "right", "****ab");
    static const std::string cjustify_doc = justify_doc("cjustify", "centre", "**ab**");
    m.def(
        "ljustify",
        [](py::handle s, py::handle width, py::handle fill) { return justify<tallow::ljustify>("ljustify", s, width, fill); },
        py::arg("s"), py::arg("width"), py::arg_v("fill", py::none(), "' '"), ljustify_doc.c_str());
    m.def(
        "rjustify",
        [](py::handle s, py::handle width, py::handle fill) { return justify<tallow::rjustify>("rjustify", s, width, fill); },
        py::arg("s"), py::arg("width"), py::arg_v("fill", py::none(), "' '"), rjustify_doc.c_str());
    m.def(
        "cjustify",
        [](py::handle s, py::handle width, py::handle fill) { return justify<tallow::cjustify>("cjustify", s, width, fill); },
        py::arg("s"), py::arg("width"), py::arg_v("fill", py::none(), "' '"), cjustify_doc.c_str());

    m.def(
        "strip_out",
        [](py::handle s, py::handle chars) { return with_set<tallow::strip_out>("strip_out", s, chars, "chars"); },
        py::arg("s"), py::arg("chars"),
        R"(strip_out(s, chars) -> str | bytes

The bytes of s that are not among the bytes of chars.

>>> tallow11.strip_out("555-0199", "-")
'5550199')");
    m.def(
        "leave_only",
        [](py::handle s, py::handle chars) { return with_set<tallow::leave_only>("leave_only", s, chars, "chars"); },
        py::arg("s"), py::arg("chars"),
        R"(leave_only(s, chars) -> str | bytes

The bytes of s that are among the bytes of chars.

>>> tallow11.leave_only("tel: 555-0199", "0123456789")
'5550199')");
    m.def(
        "translate",
        [](py::handle s, py::handle from_chars, py::handle to_chars) {
            TextCall call("translate");
            TextArg text = call.text(s, "s");
            TextArg from = call.text(from_chars, "from_chars");
            TextArg to = call.text(to_chars, "to_chars");
            // the function itself gives "" for sets of different lengths, which would pass
            // for a result: refused here, as the tool and the SQL function refuse them
            if (from.view().size() != to.view().size())
                throw py::value_error("translate(): from_chars has " + std::to_string(from.view().size()) +
                                      " bytes and to_chars " + std::to_string(to.view().size()) +
                                      "; each byte of from_chars needs one of to_chars");
            return call.result(tallow::translate(text.view(), from.view(), to.view()));
        },
        py::arg("s"), py::arg("from_chars"), py::arg("to_chars"),
        R"(translate(s, from_chars, to_chars) -> str | bytes

Each byte of s found in from_chars replaced by the byte at the same position of
to_chars (the first occurrence in from_chars wins). ValueError when the two
differ in length.

>>> tallow11.translate("aabbcc", "abc", "xyz")
'xxyyzz')");
}

}  // namespace tallow::python
