// Field functions over many lines in one call: fields() and count_fields(). The lines are
// an iterable of str or bytes, or one buffer split at newlines; either way the loop over
// them runs here, not in Python.
#include <string>
#include <vector>

#include "bindings.h"
#include "csv_fields.h"
#include "numbers.h"
#include "text_args.h"
#include "tallow11/tallow11.hpp"

namespace tallow::python {

namespace {

// The lines of `buffer`, split at '\n' (kept out of the lines; a '\r' stays). A newline
// at the very end ends the last line and starts none. ValueError for a line longer than
// a string may be, naming it by its number (from 1).
std::vector<std::string_view> split_lines(std::string_view buffer, const char *function) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < buffer.size()) {
        std::size_t end = buffer.find('\n', start);
        if (end == std::string_view::npos) end = buffer.size();
        if (end - start > kMaxString) {
            throw_too_long(std::string(function) + "(): line " + std::to_string(lines.size() + 1), end - start);
        }
        lines.push_back(buffer.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// Calls `each(line, kind)` for every line that `lines` gives, in order: the lines of one
// buffer when `lines` is text (or `split` is set), else the items of the iterable, each
// text of the call's kind and at most 65535 bytes. For a buffer `each` runs with the
// interpreter released and gets views into it; `done(count)` first sizes the result.
template <typename Each>
void for_each_line(TextCall &call, py::handle lines, bool split, Each &&each) {
    std::optional<TextArg> buffer = (split || PyUnicode_Check(lines.ptr()) || is_raw_text(lines))
                                        ? std::optional<TextArg>(TextArg::from(lines))
                                        : std::nullopt;
    if (buffer) {
        call.expect(buffer->kind(), "lines");
        std::vector<std::string_view> views = split_lines(buffer->view(), call.function());
        each.start(views.size());
        {
            py::gil_scoped_release released;
            for (std::string_view line : views) each.compute(line);
        }
        each.finish(call.kind());
        return;
    }
    if (split) throw py::type_error(std::string(call.function()) + "(): lines must be str or bytes to be split");
    require_lines(call, lines);
    std::size_t number = 0;
    for (py::handle item : py::iter(lines)) {
        ++number;
        std::optional<TextArg> line = TextArg::from(item);
        if (!line || line->kind() != call.kind()) throw line_refused(call, line, item, number);
        if (line->view().size() > kMaxString) throw_too_long(line_what(call, number), line->view().size());
        each.one(line->view(), call.kind());
    }
}

// Field n of each line: views computed apart from the interpreter for a buffer, then
// made into Python strings.
struct FieldOfEach {
    std::string_view delimiter;
    int n;
    py::list out;
    std::vector<std::string_view> views;

    void start(std::size_t count) { views.reserve(count); }
    void compute(std::string_view line) { views.push_back(tallow::field(line, delimiter, n)); }
    void finish(Kind kind) {
        out = py::list(static_cast<py::ssize_t>(views.size()));
        for (std::size_t i = 0; i < views.size(); ++i) {
            PyList_SET_ITEM(out.ptr(), static_cast<py::ssize_t>(i), make_text(kind, views[i]).release().ptr());
        }
    }
    void one(std::string_view line, Kind kind) { out.append(make_text(kind, tallow::field(line, delimiter, n))); }
};

// The number of fields of each line.
struct CountOfEach {
    std::string_view delimiter;
    py::list out;
    std::vector<int> counts;

    void start(std::size_t count) { counts.reserve(count); }
    void compute(std::string_view line) { counts.push_back(tallow::count_fields(line, delimiter)); }
    void finish(Kind) {
        out = py::list(static_cast<py::ssize_t>(counts.size()));
        for (std::size_t i = 0; i < counts.size(); ++i) {
            PyList_SET_ITEM(out.ptr(), static_cast<py::ssize_t>(i), PyLong_FromLong(counts[i]));
        }
    }
    void one(std::string_view line, Kind) { out.append(tallow::count_fields(line, delimiter)); }
};

}  // namespace

void bind_bulk(py::module_ &m) {
    m.def(
        "fields",
        [](py::handle lines, py::handle delimiter, py::handle n, bool csv) -> py::list {
            TextCall call("fields");
            if (csv) return csv_fields(call, lines, delimiter, read_int(n, "fields", "n"));
            TextArg d = call.text(delimiter, "delimiter");
            FieldOfEach each{d.view(), read_int(n, "fields", "n"), py::list(), {}};
            for_each_line(call, lines, false, each);
            return each.out;
        },
        py::arg("lines"), py::arg("delimiter"), py::arg("n"), py::kw_only(), py::arg("csv") = false,
        R"(fields(lines, delimiter, n, *, csv=False) -> list[str] | list[bytes]

field(line, delimiter, n) of every line, in one call: lines is an iterable of
str or bytes (each line as it is, a trailing newline included), or one str or
bytes-like buffer, which is split at each "\n" (a final "\n" starts no line).
A buffer is scanned with the interpreter released.

With csv=True the lines are CSV records (RFC 4180, as the tool's --csv reads
them): a field may be quoted, with "" for a quote and the delimiter, CR and LF
inside; a record may span lines (the items of an iterable are joined, each
ended by "\n" where it ends in neither "\n" nor "\r"). The delimiter is one byte; field n of each
record is given unquoted, empty where the record has fewer fields. ValueError
names a malformed record and its byte offset.

>>> tallow11.fields('a,"b,c"\nd,"e\nf"\n', ",", 2, csv=True)
['b,c', 'e\nf']

>>> tallow11.fields(b"a,1\nb,2\nc,3\n", b",", 2)
[b'1', b'2', b'3']
>>> tallow11.fields(["x;y", "z"], ";", 1)
['x', 'z'])");

    m.def(
        "count_fields",
        [](py::handle source, py::handle delimiter, bool lines, bool csv) -> py::object {
            TextCall call("count_fields");
            bool one_string = !lines && (PyUnicode_Check(source.ptr()) || is_raw_text(source));
            if (csv) return csv_count_fields(call, source, delimiter, one_string);
            if (one_string) {
                TextArg s = call.text(source, "source");
                TextArg d = call.text(delimiter, "delimiter");
                return py::int_(tallow::count_fields(s.view(), d.view()));
            }
            TextArg d = call.text(delimiter, "delimiter");
            CountOfEach each{d.view(), py::list(), {}};
            for_each_line(call, source, lines, each);
            return std::move(each.out);
        },
        py::arg("source"), py::arg("delimiter"), py::kw_only(), py::arg("lines") = false, py::arg("csv") = false,
        R"(count_fields(source, delimiter, *, lines=False, csv=False) -> int | list[int]

The number of fields of source: its delimiters + 1; 1 when either string is
empty. Given an iterable of lines in place of one str or bytes, or with
lines=True a buffer to split at each "\n", a list: the count of every line,
in one call (see fields()).

>>> tallow11.count_fields("a,b,c", ",")
3
>>> tallow11.count_fields(b"a,b\nc\n", b",", lines=True)
[2, 1]

With csv=True, source is read as CSV records, as fields() reads them: one
record (ValueError when it holds more), or with lines=True or an iterable the
count of each.

>>> tallow11.count_fields('a,"b,c"', ",", csv=True)
2
>>> tallow11.count_fields(b'"x\ny",z\n\n', b",", lines=True, csv=True)
[2, 1])");
}

}  // namespace tallow::python
