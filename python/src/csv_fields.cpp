#include "csv_fields.h"

#include <string>
#include <vector>

#include "text/csv.h"

namespace tallow::python {
namespace {

// The delimiter of a CSV call: one byte, not a quote, CR or LF.
char csv_delimiter(TextCall &call, py::handle delimiter) {
    TextArg d = call.text(delimiter, "delimiter");
    const std::string_view v = d.view();
    if (v.size() != 1 || v[0] == '"' || v[0] == '\r' || v[0] == '\n')
        throw py::value_error(std::string(call.function()) +
                              "(): with csv=True the delimiter is one byte, not a quote, CR or LF");
    return v[0];
}

// The bytes to read: one buffer as it is, or the items of an iterable one after another,
// each ended by '\n' where it ends in neither LF nor CR (so that the lines of a file,
// split at CR too, join back into the file, and lines without line ends end there).
struct CsvInput {
    std::optional<TextArg> buffer;
    std::string joined;
    std::string_view bytes;
};

void gather(TextCall &call, py::handle lines, CsvInput &in) {
    if (PyUnicode_Check(lines.ptr()) || is_raw_text(lines)) {
        in.buffer.emplace(*TextArg::from(lines));
        call.expect(in.buffer->kind(), "lines");
        in.bytes = in.buffer->view();
        return;
    }
    require_lines(call, lines);
    std::size_t number = 0;
    for (py::handle item : py::iter(lines)) {
        ++number;
        std::optional<TextArg> line = TextArg::from(item);
        if (!line) throw line_refused(call, line, item, number);
        if (number == 1) call.expect(line->kind(), "lines");
        if (line->kind() != call.kind()) throw line_refused(call, line, item, number);
        in.joined.append(line->view());
        if (line->view().empty() || (line->view().back() != '\n' && line->view().back() != '\r')) in.joined += '\n';
    }
    in.bytes = in.joined;
}

// Calls each(fields) for every record; ValueError for a malformed one or one longer than
// a string may be.
template <typename Each>
void each_record(const TextCall &call, std::string_view bytes, char delimiter, Each &&each) {
    text::CsvReader reader(bytes, true, delimiter);
    text::CsvRecord record;
    text::CsvFault fault;
    for (std::size_t number = 1;; ++number) {
        const std::size_t at = reader.pos();
        switch (reader.next(record, fault)) {
        case text::CsvReader::Status::Record: break;
        case text::CsvReader::Status::End:
        case text::CsvReader::Status::More: return;
        case text::CsvReader::Status::Malformed:
            throw py::value_error(std::string(call.function()) + "(): record " + std::to_string(number) + " at byte " +
                                  std::to_string(fault.offset) + ": " + fault.reason);
        }
        if (record.end - record.begin > kMaxString)
            throw_too_long(std::string(call.function()) + "(): record " + std::to_string(number), record.end - at);
        each(record.fields);
    }
}

}  // namespace

py::list csv_fields(TextCall &call, py::handle lines, py::handle delimiter, int n) {
    const char d = csv_delimiter(call, delimiter);
    CsvInput in;
    gather(call, lines, in);
    py::list out;
    const Kind kind = call.kind();
    each_record(call, in.bytes, d, [&](const std::vector<std::string_view> &fields) {
        const bool has = n >= 1 && static_cast<std::size_t>(n) <= fields.size();
        out.append(make_text(kind, has ? fields[static_cast<std::size_t>(n) - 1] : std::string_view()));
    });
    return out;
}

py::object csv_count_fields(TextCall &call, py::handle lines, py::handle delimiter, bool one) {
    const char d = csv_delimiter(call, delimiter);
    CsvInput in;
    gather(call, lines, in);
    std::vector<std::size_t> counts;
    {
        py::gil_scoped_release released;
        each_record(call, in.bytes, d, [&](const std::vector<std::string_view> &fields) { counts.push_back(fields.size()); });
    }
    if (one) {
        if (counts.size() > 1)
            throw py::value_error(std::string(call.function()) + "(): source holds " + std::to_string(counts.size()) +
                                  " CSV records; pass lines=True for the count of each");
        return py::int_(counts.empty() ? 1 : counts[0]);
    }
    py::list out(static_cast<py::ssize_t>(counts.size()));
    for (std::size_t i = 0; i < counts.size(); ++i)
        PyList_SET_ITEM(out.ptr(), static_cast<py::ssize_t>(i), PyLong_FromSize_t(counts[i]));
    py::object result = std::move(out);
    return result;
}

}  // namespace tallow::python
