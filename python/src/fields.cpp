// The delimited-field functions: field(), count_fields(), ... over the C++ interface.
#include <string>

#include "bindings.h"
#include "chars.h"
#include "numbers.h"
#include "text_args.h"
#include "tallow11/tallow11.hpp"

namespace tallow::python {

namespace {

// The mode bits of find_field for a match type named in Python.
int match_mode(const std::string &mode, bool ignore_case) {
    // An unknown mode throws, so 0 is never returned.
    int bits = 0;
    if (mode == "whole") bits = 1;
    else if (mode == "prefix") bits = 2;
    else if (mode == "contains") bits = 3;
    else throw py::value_error("find_field(): mode must be 'whole', 'prefix' or 'contains', not '" + mode + "'");
    // Ignoring case adds 4, giving 1 to 3 for exact matching and 5 to 7 for folded: "prefix" with
    // ignore_case is 2 + 4 = 6.
    return ignore_case ? bits + 4 : bits;
}

}  // namespace

// The bindings share one order: a TextCall carrying the Python name, the text arguments read
// through it, then the C++ function on their views while the TextArg locals are still alive. They
// need no try blocks, since the translator set up by register_errors turns a std::length_error
// into a ValueError and a tallow::RecordError into its Python class.
void bind_fields(py::module_ &m) {
    // Parameters typed py::handle reach the body unconverted, so checking them is left to TextCall
    // and the integer readers. The py::arg names match the lambda's parameters by position. The
    // docstring ends at the first closing parenthesis directly followed by a double quote, so its
    // text must not contain that pair.
    m.def(
        "field",
        [](py::handle source, py::handle delimiter, py::handle n) {
            TextCall call("field");
            TextArg s = call.text(source, "source");
            TextArg d = call.text(delimiter, "delimiter");
            // No range check on n happens here; an n below 1 or past the last field goes to the
            // C++ function and yields an empty text.
            return call.result(tallow::field(s.view(), d.view(), read_int(n, "field", "n")));
        },
        py::arg("source"), py::arg("delimiter"), py::arg("n"),
        R"(field(source, delimiter, n) -> str | bytes

Field n (from 1) of source split by delimiter, a string of any length matched
exactly. Empty when the field is empty or absent, n is below 1, or either string
is empty. str in, str out; bytes in, bytes out.

>>> tallow11.field("a,b,c", ",", 2)
'b'
>>> tallow11.field(b"a::b::c", b"::", 3)
b'c'
>>> tallow11.field("a,b", ",", 5)
'')");

    m.def(
        "count_delimiters",
        [](py::handle source, py::handle delimiter) {
            TextCall call("count_delimiters");
            TextArg s = call.text(source, "source");
            TextArg d = call.text(delimiter, "delimiter");
            // A count is the same in bytes and in characters, so there is no branch on the kind as
            // in find_delimiter. In "a::::b" the matches start at offsets 1 and 3; the overlapping
            // pair at offset 2 is not counted.
            return tallow::count_delimiters(s.view(), d.view());
        },
        py::arg("source"), py::arg("delimiter"),
        R"(count_delimiters(source, delimiter) -> int

The occurrences of delimiter in source, found from the left, never overlapping;
0 when either string is empty.

>>> tallow11.count_delimiters("a::::b", "::")
2)");

    m.def(
        "find_delimiter",
        [](py::handle source, py::handle delimiter, py::handle n) {
            TextCall call("find_delimiter");
            TextArg s = call.text(source, "source");
            TextArg d = call.text(delimiter, "delimiter");
            // Read before the branch, so that n is treated alike for both kinds and the lambda
            // below can capture the finished value.
            int occurrence = read_int(n, "find_delimiter", "n");
            // Positions differ between the kinds: the comma of "café,bar" is character 5 but byte
            // 6, because é takes two bytes in UTF-8. Both returns must have the same type, since
            // the lambda's return type is deduced.
            if (call.kind() == Kind::Bytes) return tallow::find_delimiter(s.view(), d.view(), occurrence);
            // The lambda captures locals by reference, so it is valid only until this binding
            // returns.
            return on_chars({{"source", source, s.view()}, {"delimiter", delimiter, d.view()}},
                            [&] { return tallow::utf8::find_delimiter(s.view(), d.view(), occurrence); });
        },
        py::arg("source"), py::arg("delimiter"), py::arg("n"),
        R"(find_delimiter(source, delimiter, n) -> int

The position (from 1) of occurrence n of delimiter; 0 when there is none. A
position in a str counts characters, in bytes bytes.

>>> tallow11.find_delimiter("a,b,c", ",", 2)
4
>>> tallow11.find_delimiter("café,bar", ",", 1)
5)");

    m.def(
        "tell_field",
        [](py::handle source, py::handle delimiter, py::handle position) {
            TextCall call("tell_field");
            TextArg s = call.text(source, "source");
            TextArg d = call.text(delimiter, "delimiter");
            // The bounds are those of long, so a value within them survives the cast. They vary by
            // platform: long has 32 bits on 64-bit Windows and 64 bits on 64-bit Linux.
            long p = static_cast<long>(read_integer(position, "tell_field", "position", LONG_MIN, LONG_MAX));
            // With "é,b" and position 2, bytes give 1, the second byte of é still being in field
            // 1, while a str gives -1, the comma.
            if (call.kind() == Kind::Bytes) return tallow::tell_field(s.view(), d.view(), p);
            return on_chars({{"source", source, s.view()}, {"delimiter", delimiter, d.view()}},
                            [&] { return tallow::utf8::tell_field(s.view(), d.view(), p); });
        },
        py::arg("source"), py::arg("delimiter"), py::arg("position"),
        R"(tell_field(source, delimiter, position) -> int

The number of the field holding the character (str) or byte (bytes) at position
(from 1); minus that number when it belongs to the delimiter that ends the
field; 0 outside the string.

>>> [tallow11.tell_field("ab,cd", ",", p) for p in range(7)]
[0, 1, 1, -1, 2, 2, 0])");

    // Unlike the handles, mode and ignore_case are converted by pybind11 before the body runs, so
    // a value of the wrong type is refused by its own TypeError.
    m.def(
        "find_field",
        [](py::handle source, py::handle delimiter, py::handle text, const std::string &mode, bool ignore_case,
           py::handle start) {
            TextCall call("find_field");
            TextArg s = call.text(source, "source");
            TextArg d = call.text(delimiter, "delimiter");
            TextArg t = call.text(text, "text");
            int bits = match_mode(mode, ignore_case);
            // The C++ function takes start ahead of the text, while Python has it last. The result
            // is a field number, not a position, so str and bytes share this call.
            return tallow::find_field(s.view(), d.view(), read_int(start, "find_field", "start"), t.view(), bits);
        },
        py::arg("source"), py::arg("delimiter"), py::arg("text"), py::arg("mode") = "whole",
        py::arg("ignore_case") = false, py::arg("start") = 1,
        R"(find_field(source, delimiter, text, mode="whole", ignore_case=False, start=1) -> int

The number of the first field, from field start on, that matches text; 0 when
none does. mode "whole": the field equals text; "prefix": the bytes from the
field's start (running on into later fields) begin like text, compared over the
shorter length; "contains": the field holds text. ignore_case folds A-Z/a-z only.

>>> tallow11.find_field("apple,banana,cherry", ",", "BAN", mode="prefix", ignore_case=True)
2
>>> tallow11.find_field("apple,banana", ",", "pear")
0)");

    m.def(
        "put_field",
        [](py::handle source, py::handle delimiter, py::handle n, py::handle value) {
            TextCall call("put_field");
            TextArg s = call.text(source, "source");
            TextArg d = call.text(delimiter, "delimiter");
            TextArg v = call.text(value, "value");
            // The value is read through the same TextCall as source because its bytes become part
            // of a result of a single kind. For "a" with n = 3, two delimiters are added first,
            // giving "a,,X".
            return call.result(tallow::put_field(s.view(), d.view(), read_int(n, "put_field", "n"), v.view()));
        },
        py::arg("source"), py::arg("delimiter"), py::arg("n"), py::arg("value"),
        R"(put_field(source, delimiter, n, value) -> str | bytes

source with field n replaced by value; delimiters are added to reach a field
beyond the last. An empty first or last field next to the edited one goes with
its delimiter.

>>> tallow11.put_field("a,b,c", ",", 2, "X")
'a,X,c'
>>> tallow11.put_field("a", ",", 3, "X")
'a,,X')");

    m.def(
        "insert_field",
        [](py::handle source, py::handle delimiter, py::handle n, py::handle value) {
            TextCall call("insert_field");
            TextArg s = call.text(source, "source");
            TextArg d = call.text(delimiter, "delimiter");
            TextArg v = call.text(value, "value");
            // An n below 1 must pass through unchanged, because here it means append, whereas
            // field() answers it with an empty text.
            return call.result(tallow::insert_field(s.view(), d.view(), read_int(n, "insert_field", "n"), v.view()));
        },
        py::arg("source"), py::arg("delimiter"), py::arg("n"), py::arg("value"),
        R"(insert_field(source, delimiter, n, value) -> str | bytes

source with value inserted as field n; appended when n is below 1.

>>> tallow11.insert_field("a,b,c", ",", 2, "X")
'a,X,b,c'
>>> tallow11.insert_field("a,b", ",", 0, "X")
'a,b,X')");

    m.def(
        "remove_field",
        [](py::handle source, py::handle delimiter, py::handle n) {
            TextCall call("remove_field");
            TextArg s = call.text(source, "source");
            TextArg d = call.text(delimiter, "delimiter");
            // One delimiter goes with the field, so the remaining fields stay separated by exactly
            // one: "a,b,c" without field 2 is "a,c", not "a,,c".
            return call.result(tallow::remove_field(s.view(), d.view(), read_int(n, "remove_field", "n")));
        },
        py::arg("source"), py::arg("delimiter"), py::arg("n"),
        R"(remove_field(source, delimiter, n) -> str | bytes

source without field n and one delimiter.

>>> tallow11.remove_field("a,b,c", ",", 2)
'a,c')");

    m.def(
        "replace_delimiters",
        [](py::handle source, py::handle old, py::handle new_) {
            // Here n is the replacement text, not a field number as in the other bindings. The
            // parameter is spelled new_ because new is a C++ keyword; Python callers still use
            // new.
            TextCall call("replace_delimiters");
            TextArg s = call.text(source, "source");
            TextArg o = call.text(old, "old");
            TextArg n = call.text(new_, "new");
            // The result can outgrow the source: "a,b,c" is 5 bytes, and with " | " for each comma
            // it becomes 9.
            return call.result(tallow::replace_delimiters(s.view(), o.view(), n.view()));
        },
        py::arg("source"), py::arg("old"), py::arg("new"),
        R"(replace_delimiters(source, old, new) -> str | bytes

source with every occurrence of old (from the left, never overlapping) replaced
by new, which may be empty.

>>> tallow11.replace_delimiters("a,b,c", ",", " | ")
'a | b | c')");
}

}  // namespace tallow::python
