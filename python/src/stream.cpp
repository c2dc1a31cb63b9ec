// Streams of records, each preceded by its length as a 16-bit little-endian word (the
// layout of variable-length strings in a random-access file): pack_stream() writes one,
// Template.iter_unpack() reads one record at a time.
#include <string>
#include <vector>

#include "bindings.h"
#include "errors.h"
#include "record.h"

namespace tallow::python {

namespace {

// Reads the records of one stream in order. Each step unpacks one record; a stream that
// ends inside a length word or a record (TALLOW_RECORD_SHORT), or a record that does not
// unpack (its code), stops the iteration with a RecordError whose offset is the record's,
// after every earlier record.
class RecordStream {
public:
    RecordStream(PyTemplate tmpl, TextArg data) : tmpl_(std::move(tmpl)), data_(std::move(data)) {}

    py::tuple next() {
        std::string_view bytes = data_.view();
        if (offset_ >= bytes.size()) throw py::stop_iteration();
        std::size_t at = offset_;
        std::size_t left = bytes.size() - at;
        if (left < 2) {
            offset_ = bytes.size();
            raise_record_error(TALLOW_RECORD_SHORT, "record stream damaged at offset " + std::to_string(at) +
                                                        ": 1 byte where a record's 2-byte length word belongs", at);
        }
        std::size_t length = static_cast<unsigned char>(bytes[at]) | static_cast<std::size_t>(static_cast<unsigned char>(bytes[at + 1])) << 8;
        if (length > left - 2) {
            offset_ = bytes.size();
            raise_record_error(TALLOW_RECORD_SHORT, "record stream damaged at offset " + std::to_string(at) +
                                                        ": the record's length word says " + std::to_string(length) +
                                                        " bytes, " + std::to_string(left - 2) + " follow", at);
        }
        offset_ = at + 2 + length;
        try {
            return unpack_record(tmpl_, bytes.substr(at + 2, length), "iter_unpack");
        } catch (const tallow::RecordError &e) {
            offset_ = bytes.size();
            raise_record_error(e.code(), "record at offset " + std::to_string(at) + ": " + e.what(), at);
        }
    }

private:
    PyTemplate tmpl_;
    TextArg data_;
    std::size_t offset_ = 0;
};

py::bytes pack_stream(py::handle records) {
    std::vector<TextArg> parts;
    std::size_t total = 0;
    std::size_t number = 0;
    for (py::handle item : py::iter(records)) {
        ++number;
        parts.push_back(binary_arg(item, "pack_stream", ("record " + std::to_string(number)).c_str()));
        total += 2 + parts.back().view().size();
    }
    std::string stream;
    stream.reserve(total);
    for (const TextArg &part : parts) {
        std::size_t length = part.view().size();
        stream += static_cast<char>(length & 0xFF);
        stream += static_cast<char>(length >> 8);
        stream += part.view();
    }
    return py::bytes(stream);
}

}  // namespace

py::object iter_unpack(const PyTemplate &tmpl, py::handle data) {
    return py::cast(RecordStream(tmpl, binary_arg(data, "iter_unpack", "data", std::nullopt)));
}

void bind_stream(py::module_ &m) {
    py::class_<RecordStream>(m, "RecordStream", "The iterator of Template.iter_unpack().")
        .def("__iter__", [](py::object self) { return self; })
        .def("__next__", &RecordStream::next);

    m.def("pack_stream", &pack_stream, py::arg("records"), R"(pack_stream(records) -> bytes

The stream of the record strings (bytes) in order, each preceded by its length
as a 16-bit little-endian word: what Template.iter_unpack() reads. ValueError
for a record longer than 65535 bytes.

>>> tallow11.pack_stream([b"\x07\x00", b""])
b'\x02\x00\x07\x00\x00\x00')");
}

}  // namespace tallow::python
