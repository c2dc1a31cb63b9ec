// The text utilities: trim(), proper(), ... over the C++ interface: a str is text of
// characters (tallow::utf8), bytes are bytes (the byte functions, the exports' rules).
#include <optional>
#include <string>

#include "bindings.h"
#include "chars.h"
#include "numbers.h"
#include "text_args.h"
#include "tallow11/tallow11.hpp"

namespace tallow::python {

namespace {

using Unary = std::string (*)(std::string_view);
using Binary = std::string (*)(std::string_view, std::string_view);
using Justify = std::string (*)(std::string_view, int, std::string_view);

// A function of one text: the character function `chars` for a str, the byte function
// `bytes` for bytes; the result in the text's kind.
template <Unary bytes, Unary chars>
py::object unary(const char *function, py::handle s) {
    // The TextCall notes the kind of the argument and later gives the result the same kind, so one
    // object has to serve the whole call.
    TextCall call(function);
    TextArg text = call.text(s, "s");
    // Bytes are finished here and never reach on_chars(), as they need not be valid text.
    if (call.kind() == Kind::Bytes) return call.result(bytes(text.view()));
    // on_chars() gets the argument's name, the Python object and its view, and the work itself as
    // a lambda. The lambda captures by reference, so it has to run before this function returns.
    return on_chars({{"s", s, text.view()}}, [&] { return call.result(chars(text.view())); });
}

// A function of a text and a set of characters or bytes, of the same kind.
template <Binary bytes, Binary chars>
py::object with_set(const char *function, py::handle s, py::handle members, const char *name) {
    // Both texts go through this one TextCall, which is how their kinds can be compared. `s` comes
    // first, so its errors are reported before those of the set.
    TextCall call(function);
    TextArg text = call.text(s, "s");
    // `name` is the parameter name Python users see, while on_chars() below is given the fixed
    // label "set".
    TextArg set = call.text(members, name);
    if (call.kind() == Kind::Bytes) return call.result(bytes(text.view(), set.view()));
    return on_chars({{"s", s, text.view()}, {"set", members, set.view()}},
                    [&] { return call.result(chars(text.view(), set.view())); });
}

// A justification: `fill` None (the default) is a space of the text's kind.
template <Justify bytes, Justify chars>
py::object justify(const char *function, py::handle s, py::handle width, py::handle fill) {
    TextCall call(function);
    TextArg text = call.text(s, "s");
    // Read before `fill`, so a bad width is reported first. Negative widths are let through,
    // because the field's size is abs(width).
    int w = read_int(width, function, "width");
    // Declared outside the condition because `f` below may be a view of it and is used until the
    // end of the function.
    std::optional<TextArg> fill_text;
    // None does not go through the TextCall, so the default cannot clash with the kind of `s`.
    if (!fill.is_none()) fill_text.emplace(call.text(fill, "fill"));
    // The literal's storage lasts for the whole program, and a space is the same single byte in
    // both kinds. An empty `fill` is passed on as it is, not replaced here.
    std::string_view f = fill_text ? fill_text->view() : std::string_view(" ");
    if (call.kind() == Kind::Bytes) return call.result(bytes(text.view(), w, f));
    // With the default, `fill` is still the None object while `f` is the space that stands in for
    // it.
    return on_chars({{"s", s, text.view()}, {"fill", fill, f}}, [&] { return call.result(chars(text.view(), w, f)); });
}

// The docstring of a justification.
std::string justify_doc(const std::string &name, const std::string &where, const std::string &example,
                        const std::string &unicode_example) {
    // The signature line is written by hand because the module turns off the ones pybind11 would
    // generate. The two example calls are fixed in this text, so the results passed in must be
    // those for widths 6 and 5.
    return name + "(s, width, fill=\" \") -> str | bytes\n\n"
           "s set at the " + where + " of a field of abs(width) characters (a str) or\n"
           "bytes (bytes), filled with the first character or byte of fill (a space when\n"
           "fill is empty); a longer s is cut to the width.\n\n"
           ">>> tallow11." + name + "(\"ab\", 6, \"*\")\n'" + example + "'\n"
           ">>> tallow11." + name + "(\"ab\", 5, \"€\")\n'" + unicode_example + "'";
}

}  // namespace

// Each lambda below pairs a byte function with its character function at compile time and repeats
// the Python name for error messages, so a renamed function needs both strings changed.
void bind_strutil(py::module_ &m) {
    m.def(
        "trim", [](py::handle s) { return unary<tallow::trim, tallow::utf8::trim>("trim", s); }, py::arg("s"),
        R"(trim(s) -> str | bytes

s without spaces (U+0020 / 0x20 only) at either end, inner runs of spaces made
one. The same rule for str and bytes.

>>> tallow11.trim("  a   b  c ")
'a b c')");
    // Both kinds take the same path through unary(), so the difference in which letters and
    // separators count lies wholly in the two functions named here.
    m.def(
        "proper", [](py::handle s) { return unary<tallow::proper, tallow::utf8::proper>("proper", s); }, py::arg("s"),
        R"(proper(s) -> str | bytes

s with the first letter of each word upper case (title case) and every other
letter lower case. A str follows Unicode: letters are the characters of
categories L*, cased by Unicode's simple mappings, and words are also separated
by Unicode's spaces (Zs, Zl, Zp). Bytes change only A-Z and a-z. Words are
separated by space, . , ; / tab, LF and CR.

>>> tallow11.proper("hELLO wORLD, o'neil")
"Hello World, O'neil"
>>> tallow11.proper("élan vital")
'Élan Vital')");
    // The pair matters here: "é" is two bytes in UTF-8, and reversing a str byte by byte would
    // break it.
    m.def(
        "reverse", [](py::handle s) { return unary<tallow::reverse, tallow::utf8::reverse>("reverse", s); }, py::arg("s"),
        R"(reverse(s) -> str | bytes

The characters of a str, or the bytes of bytes, in reverse order.

>>> tallow11.reverse("héllo")
'olléh'
>>> tallow11.reverse(b"abc")
b'cba')");

    // Static, so the pointers taken with c_str() below stay valid after this function returns. The
    // examples show how an uneven filling is split: "ab" in a width of 5 leaves three places, and
    // centring puts one on the left and two on the right.
    static const std::string ljustify_doc = justify_doc("ljustify", "left", "ab****", "ab€€€");
    static const std::string rjustify_doc = justify_doc("rjustify", "right", "****ab", "€€€ab");
    static const std::string cjustify_doc = justify_doc("cjustify", "centre", "**ab**", "€ab€€");
    // The default is None, not " ", because a str default would be of the wrong kind when `s` is
    // bytes. The text "' '" is only how the default is described.
    m.def(
        "ljustify",
        [](py::handle s, py::handle width, py::handle fill) { return justify<tallow::ljustify, tallow::utf8::ljustify>("ljustify", s, width, fill); },
        py::arg("s"), py::arg("width"), py::arg_v("fill", py::none(), "' '"), ljustify_doc.c_str());
    m.def(
        "rjustify",
        [](py::handle s, py::handle width, py::handle fill) { return justify<tallow::rjustify, tallow::utf8::rjustify>("rjustify", s, width, fill); },
        py::arg("s"), py::arg("width"), py::arg_v("fill", py::none(), "' '"), rjustify_doc.c_str());
    m.def(
        "cjustify",
        [](py::handle s, py::handle width, py::handle fill) { return justify<tallow::cjustify, tallow::utf8::cjustify>("cjustify", s, width, fill); },
        py::arg("s"), py::arg("width"), py::arg_v("fill", py::none(), "' '"), cjustify_doc.c_str());

    // strip_out and leave_only share with_set() and divide `s` between them: for "555-0199" and
    // "-", this one gives "5550199" and the other "-".
    m.def(
        "strip_out",
        [](py::handle s, py::handle chars) { return with_set<tallow::strip_out, tallow::utf8::strip_out>("strip_out", s, chars, "chars"); },
        py::arg("s"), py::arg("chars"),
        R"(strip_out(s, chars) -> str | bytes

The characters (str) or bytes (bytes) of s that are not among those of chars.

>>> tallow11.strip_out("555-0199", "-")
'5550199'
>>> tallow11.strip_out("naïve é", "é")
'naïve ')");
    m.def(
        "leave_only",
        [](py::handle s, py::handle chars) { return with_set<tallow::leave_only, tallow::utf8::leave_only>("leave_only", s, chars, "chars"); },
        py::arg("s"), py::arg("chars"),
        R"(leave_only(s, chars) -> str | bytes

The characters (str) or bytes (bytes) of s that are among those of chars.

>>> tallow11.leave_only("tel: 555-0199", "0123456789")
'5550199')");
    // Written out instead of using with_set(), because it takes three texts and has to compare the
    // lengths of two of them.
    m.def(
        "translate",
        [](py::handle s, py::handle from_chars, py::handle to_chars) {
            // All three texts pass through the same TextCall, so they have to agree in kind, and
            // errors come in argument order.
            TextCall call("translate");
            TextArg text = call.text(s, "s");
            TextArg from = call.text(from_chars, "from_chars");
            TextArg to = call.text(to_chars, "to_chars");
            if (call.kind() == Kind::Bytes) {
                // the function itself gives "" for sets of different lengths, which would
                // pass for a result: refused here, as the tool and the SQL function refuse them
                if (from.view().size() != to.view().size())
                    throw py::value_error("translate(): from_chars has " + std::to_string(from.view().size()) +
                                          " bytes and to_chars " + std::to_string(to.view().size()) +
                                          "; each byte of from_chars needs one of to_chars");
                return call.result(tallow::translate(text.view(), from.view(), to.view()));
            }
            return on_chars({{"s", s, text.view()}, {"from_set", from_chars, from.view()}, {"to_set", to_chars, to.view()}},
                            [&] {
                                // Counted in characters, because the UTF-8 sizes may differ for
                                // sets that match: "é" is two bytes and "e" one, yet each is one
                                // character and the pair is accepted. The counting is done inside
                                // the lambda so that on_chars() covers it as well as the
                                // translation.
                                std::size_t a = tallow::utf8::length(from.view()), b = tallow::utf8::length(to.view());
                                // Comes before the translation, which pairs the sets by position.
                                // "abc" with "xy" gives a = 3 and b = 2 and is refused with both
                                // numbers in the message.
                                if (a != b) {
                                    throw py::value_error("translate(): from_chars and to_chars differ in length (" +
                                                          std::to_string(a) + " and " + std::to_string(b) +
                                                          " characters)");
                                }
                                return call.result(tallow::utf8::translate(text.view(), from.view(), to.view()));
                            });
        },
        py::arg("s"), py::arg("from_chars"), py::arg("to_chars"),
        R"(translate(s, from_chars, to_chars) -> str | bytes

Each character (str) or byte (bytes) of s found in from_chars replaced by the
one at the same position of to_chars (the first occurrence in from_chars wins).
ValueError when the two differ in length (in characters for a str).

>>> tallow11.translate("aabbcc", "abc", "xyz")
'xxyyzz')");
}

}  // namespace tallow::python
