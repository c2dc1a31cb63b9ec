// Streams of records as numpy columns: Template.unpack_columns() over the C++ interface's
// unpack_columns, and the packing half that write_records() uses. numpy is imported only
// when one of these is called: the rest of the package works without it.
#include <pybind11/numpy.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "bindings.h"
#include "errors.h"
#include "record.h"
#include "values.h"

namespace tallow::python {

namespace {

// ImportError, naming the package, when numpy is missing.
void require_numpy(const char *function) {
    try {
        py::module_::import("numpy");
    } catch (py::error_already_set &) {
        throw py::import_error(std::string(function) +
                               "() needs numpy (Debian: apt-get install python3-numpy)");
    }
}

// A numpy array over the values of `v`, which it takes over: no copy.
template <class T>
py::array adopt(std::vector<T> &&v) {
    auto *held = new std::vector<T>(std::move(v));
    py::capsule owner(held, [](void *p) { delete static_cast<std::vector<T> *>(p); });
    return py::array_t<T>(static_cast<py::ssize_t>(held->size()), held->data(), owner);
}

// An object array of `n` values, each made by `make(i)` (a new reference).
template <class Make>
py::array object_array(std::size_t n, Make &&make) {
    py::array out(py::dtype("O"), std::vector<py::ssize_t>{static_cast<py::ssize_t>(n)});
    auto **slots = static_cast<PyObject **>(out.mutable_data());
    for (std::size_t i = 0; i < n; ++i) {
        PyObject *obj = make(i).release().ptr();
        Py_XDECREF(slots[i]);
        slots[i] = obj;
    }
    return out;
}

// The Python strings made for the short values of one column, to give a value met again
// the same object: columns of codes and names repeat a few values many times over, and a
// new object for each is most of the cost. Direct-mapped; a column whose first values
// seldom repeat stops using it, so that distinct values cost a new object and no more.
// The objects are borrowed from the array that holds them.
class TextCache {
public:
    static constexpr std::size_t kLongest = 48;  // longer values are made each time

    // The string for `text`, a new reference; `make(text)` makes a new one.
    template <class Make>
    py::object get(std::string_view text, Make make) {
        if (text.size() > kLongest || !on_) return make(text);
        Slot &slot = slots_[hash(text) & (kSlots - 1)];
        if (slot.object != nullptr && slot.text == text) {
            ++hits_;
            return py::reinterpret_borrow<py::object>(slot.object);
        }
        // judged once, after the first few thousand misses
        if (++misses_ == kTrial) on_ = hits_ >= kTrial / 4;
        py::object made = make(text);
        slot = Slot{text, made.ptr()};
        return made;
    }

private:
    static constexpr std::size_t kSlots = 4096;
    static constexpr std::size_t kTrial = 4096;
    struct Slot {
        std::string_view text;
        PyObject *object = nullptr;
    };

    // Eight bytes at a time, mixed by multiplication.
    static std::uint64_t hash(std::string_view text) noexcept {
        std::uint64_t h = 0x9E3779B97F4A7C15ULL * (text.size() + 1);
        std::size_t i = 0;
        for (; i + 8 <= text.size(); i += 8) {
            std::uint64_t w;
            std::memcpy(&w, text.data() + i, 8);
            h = (h ^ w) * 0xFF51AFD7ED558CCDULL;
        }
        std::uint64_t tail = 0;
        std::memcpy(&tail, text.data() + i, text.size() - i);
        h = (h ^ tail) * 0xC4CEB9FE1A85EC53ULL;
        return h ^ (h >> 32);
    }

    std::vector<Slot> slots_ = std::vector<Slot>(kSlots);
    std::size_t hits_ = 0, misses_ = 0;
    bool on_ = true;
};

// decimal.Decimal, kept for the process's life.
py::handle decimal_class() {
    static PyObject *cls = py::object(py::module_::import("decimal").attr("Decimal")).release().ptr();
    return cls;
}

// A count of ten-thousandths as an exact Decimal of four places, as unpack gives it.
py::object decimal_of(std::int64_t n) {
    unsigned long long magnitude =
        n < 0 ? 0ULL - static_cast<unsigned long long>(n) : static_cast<unsigned long long>(n);
    char text[32];
    int len = std::snprintf(text, sizeof text, "%s%llu.%04llu", n < 0 ? "-" : "", magnitude / 10000, magnitude % 10000);
    return decimal_class()(py::str(text, static_cast<std::size_t>(len)));
}

// How unpack_columns gives '@' and string columns.
struct ColumnOptions {
    enum class Currency { Int, Float, Decimal } currency = Currency::Int;
    bool fixed_bytes = false;  // strings='bytes': 'S' arrays of the fixed strings
};

ColumnOptions read_options(const std::string &currency, py::handle strings) {
    ColumnOptions o;
    if (currency == "int") o.currency = ColumnOptions::Currency::Int;
    else if (currency == "float") o.currency = ColumnOptions::Currency::Float;
    else if (currency == "decimal") o.currency = ColumnOptions::Currency::Decimal;
    else throw py::value_error("unpack_columns(): currency must be 'int', 'float' or 'decimal', not '" + currency + "'");
    if (!strings.is_none()) {
        std::string s = py::str(strings);
        if (s == "bytes") o.fixed_bytes = true;
        else if (s != "object")
            throw py::value_error("unpack_columns(): strings must be None, 'object' or 'bytes', not '" + s + "'");
    }
    return o;
}

// The column names: `names` (one per column, distinct), else item1, item2, ...
std::vector<std::string> column_names(py::handle names, std::size_t columns) {
    std::vector<std::string> out;
    if (names.is_none()) {
        for (std::size_t i = 0; i < columns; ++i) out.push_back("item" + std::to_string(i + 1));
        return out;
    }
    std::unordered_set<std::string> seen;
    for (py::handle name : names) {
        if (!PyUnicode_Check(name.ptr()))
            throw py::type_error(std::string("unpack_columns(): names must be str, not ") + Py_TYPE(name.ptr())->tp_name);
        out.push_back(name.cast<std::string>());
        if (!seen.insert(out.back()).second) throw py::value_error("unpack_columns(): the name '" + out.back() + "' is given twice");
    }
    if (out.size() != columns)
        throw py::value_error("unpack_columns(): the template gives " + std::to_string(columns) + " columns, " +
                              std::to_string(out.size()) + " names given");
    return out;
}

// One column as a numpy array.
py::array column_array(tallow::RecordColumn &c, std::size_t records, const ColumnOptions &o, const PyTemplate &t,
                       const std::string &name) {
    switch (c.type) {
    case '%': return adopt(std::move(c.int16s));
    case '&': return adopt(std::move(c.int32s));
    case '!': return adopt(std::move(c.floats));
    case '#': return adopt(std::move(c.doubles));
    case '@':
        if (o.currency == ColumnOptions::Currency::Int) return adopt(std::move(c.currency));
        if (o.currency == ColumnOptions::Currency::Float) {
            std::vector<double> units(c.currency.size());
            for (std::size_t i = 0; i < units.size(); ++i) units[i] = static_cast<double>(c.currency[i]) / 10000.0;
            return adopt(std::move(units));
        }
        return object_array(records, [&](std::size_t i) { return decimal_of(c.currency[i]); });
    default:
        break;
    }
    if (o.fixed_bytes) {
        if (!c.fixed)
            throw py::value_error("unpack_columns(): strings='bytes' takes fixed strings ($*n) only; column '" + name +
                                  "' is a $ string");
        if (c.width == 0) return py::array(py::dtype("S1"), std::vector<py::ssize_t>{static_cast<py::ssize_t>(records)});
        auto *held = new std::string(std::move(c.bytes));
        py::capsule owner(held, [](void *p) { delete static_cast<std::string *>(p); });
        return py::array(py::dtype("S" + std::to_string(c.width)), std::vector<py::ssize_t>{static_cast<py::ssize_t>(records)}, std::vector<py::ssize_t>{}, held->data(), owner);
    }
    TextCache cache;
    return object_array(records, [&](std::size_t i) {
        std::string_view text(c.bytes.data() + c.offsets[i], static_cast<std::size_t>(c.offsets[i + 1] - c.offsets[i]));
        return cache.get(text, [&](std::string_view v) {
            if (t.kind == Kind::Bytes) return py::object(py::bytes(v.data(), v.size()));
            return t.codec.decode(v, [&] {
                return "unpack_columns(): column '" + name + "', record " + std::to_string(i + 1);
            });
        });
    });
}

// The bytes to read for `data`: a bytes-like object as it is, or a path's file through a
// read-only mmap (kept in *mapped, to close after the read).
TextArg stream_of(py::handle data, py::object *mapped) {
    if (PyUnicode_Check(data.ptr()) || py::isinstance(data, py::module_::import("os").attr("PathLike"))) {
        py::object path = py::module_::import("os").attr("fspath")(data);
        py::object file = py::module_::import("builtins").attr("open")(path, "rb");
        py::object os = py::module_::import("os");
        py::object mmap = py::module_::import("mmap");
        try {
            long long size = os.attr("fstat")(file.attr("fileno")()).attr("st_size").cast<long long>();
            if (size == 0) {
                file.attr("close")();
                return binary_arg(py::bytes(), "unpack_columns", "data", std::nullopt);
            }
            *mapped = mmap.attr("mmap")(file.attr("fileno")(), 0, py::arg("access") = mmap.attr("ACCESS_READ"));
        } catch (...) {
            file.attr("close")();
            throw;
        }
        file.attr("close")();
        return binary_arg(*mapped, "unpack_columns", "data", std::nullopt);
    }
    return binary_arg(data, "unpack_columns", "data", std::nullopt);
}

py::dict unpack_columns(const PyTemplate &t, py::handle data, py::handle names, const std::string &currency,
                        py::handle strings) {
    require_numpy("unpack_columns");
    ColumnOptions options = read_options(currency, strings);
    py::object mapped = py::none();
    tallow::RecordColumns columns;
    {
        TextArg stream = stream_of(data, &mapped);
        try {
            py::gil_scoped_release released;
            columns = tallow::unpack_columns(*t.tmpl, stream.view());
        } catch (const tallow::RecordError &e) {
            if (e.offset()) raise_record_error(e.code(), e.what(), *e.offset());
            throw;
        } catch (const std::length_error &e) {
            throw py::value_error(std::string(e.what()) + "; read the stream in parts (tallow11.dask.read_records)");
        }
    }
    if (!mapped.is_none()) mapped.attr("close")();
    std::vector<std::string> keys = column_names(names, columns.columns.size());
    py::dict out;
    for (std::size_t k = 0; k < columns.columns.size(); ++k) {
        out[py::str(keys[k])] = column_array(columns.columns[k], columns.records, options, t, keys[k]);
    }
    return out;
}

// A numeric column from a contiguous array of exactly the item's type.
template <class T>
void take_numbers(py::handle array, std::vector<T> &to, std::size_t records, const std::string &what) {
    auto a = py::array_t<T, py::array::c_style>::ensure(array);
    if (!a) throw py::type_error(what + ": an array of the item's type is needed");
    if (static_cast<std::size_t>(a.size()) != records)
        throw py::value_error(what + " has " + std::to_string(a.size()) + " values for " + std::to_string(records) + " records");
    to.assign(a.data(), a.data() + a.size());
}

// A string column from a sequence of str or bytes: each str encoded by the template's codec.
void take_strings(py::handle values, tallow::RecordColumn &c, std::size_t records, const std::string &what,
                  const StringCodec &codec) {
    c.offsets.assign(1, 0);
    std::size_t number = 0;
    for (py::handle value : values) {
        ++number;
        if (PyUnicode_Check(value.ptr())) {
            auto row = [&] { return what + ", row " + std::to_string(number); };
            std::string bytes = codec.encode(value, row);
            if (bytes.size() > kMaxString) throw_too_long(row(), bytes.size());
            c.bytes += bytes;
        } else {
            std::optional<TextArg> text = TextArg::from(value);
            if (!text)
                throw py::type_error(what + ", row " + std::to_string(number) + ": str or bytes is needed, not " +
                                     Py_TYPE(value.ptr())->tp_name);
            if (text->view().size() > kMaxString)
                throw_too_long(what + ", row " + std::to_string(number), text->view().size());
            c.bytes += text->view();
        }
        if (c.bytes.size() > static_cast<std::size_t>(INT32_MAX))
            throw py::value_error(what + ": 2 GiB or more of strings in one column");
        c.offsets.push_back(static_cast<std::int32_t>(c.bytes.size()));
    }
    if (number != records)
        throw py::value_error(what + " has " + std::to_string(number) + " values for " + std::to_string(records) + " records");
}

py::bytes pack_columns(const PyTemplate &t, py::sequence arrays, std::size_t records) {
    tallow::RecordColumns columns;
    columns.records = records;
    for (std::size_t k = 0; k < arrays.size(); ++k) {
        py::tuple given = arrays[k];  // (type text, values)
        std::string type = py::str(given[0]);
        py::handle values = given[1];
        std::string what = "write_records(): column " + std::to_string(k + 1);
        tallow::RecordColumn c;
        c.type = type.empty() ? '?' : type[0];
        c.fixed = type.size() > 1;
        switch (c.type) {
        case '%': take_numbers(values, c.int16s, records, what); break;
        case '&': take_numbers(values, c.int32s, records, what); break;
        case '!': take_numbers(values, c.floats, records, what); break;
        case '#': take_numbers(values, c.doubles, records, what); break;
        case '@': take_numbers(values, c.currency, records, what); break;
        default: take_strings(values, c, records, what, t.codec); break;
        }
        columns.columns.push_back(std::move(c));
    }
    std::string stream;
    {
        py::gil_scoped_release released;
        stream = tallow::pack_columns(*t.tmpl, columns);
    }
    return py::bytes(stream);
}

// The type text of each column that the template gives: "%", "$", "$*12", ...
py::list column_types(const PyTemplate &t) {
    py::list out;
    for (const tallow::RecordColumn &c : tallow::unpack_columns(*t.tmpl, {}).columns)
        out.append(type_text(ItemType{c.type, c.fixed, c.width}));
    return out;
}

// The offset of the first record of `data` that starts at or after `at_least`, walking
// the length words from `start` (a record's start); the end of the data when none does or
// a length word runs past the end (the range before it then holds the damage).
std::size_t record_boundary(py::handle data, std::size_t start, std::size_t at_least) {
    TextArg stream = binary_arg(data, "record_boundary", "data", std::nullopt);
    std::string_view bytes = stream.view();
    py::gil_scoped_release released;
    std::size_t at = start;
    while (at < at_least && at + 2 <= bytes.size()) {
        at += 2 + (static_cast<std::size_t>(static_cast<unsigned char>(bytes[at])) |
                   static_cast<std::size_t>(static_cast<unsigned char>(bytes[at + 1])) << 8);
    }
    return at < at_least ? bytes.size() : std::min(at, bytes.size());
}

}  // namespace

void bind_columns(py::module_ &m) {
    auto cls = py::reinterpret_borrow<py::class_<PyTemplate>>(m.attr("Template"));
    cls.def("unpack_columns", &unpack_columns, py::arg("data"), py::kw_only(), py::arg("names") = py::none(),
            py::arg("currency") = "int", py::arg("strings") = py::none(),
            R"(unpack_columns(data, *, names=None, currency='int', strings=None) -> dict[str, numpy.ndarray]

The records of a stream (each after its 16-bit little-endian length, as
pack_stream and the tool write them) as one numpy array per item, in one pass:
% int16, & int32, ! float32, # float64, @ int64 ten-thousandths
(currency='float' for float64 units, currency='decimal' for exact Decimals),
strings as object arrays of str (decoded by the template's encoding) or of
bytes (a bytes template), or with strings='bytes' an 'S' array for each fixed
$*n item. Item k of record i is
what unpack gives, also for a record that ends before the item. data is
bytes-like, or a path (str or os.PathLike) of a file, read through mmap.
Columns are named item1, item2, ... unless names gives one name per column.
RecordError (with .offset) for a damaged record or stream. Needs numpy.

>>> t = tallow11.Template("%$")
>>> cols = t.unpack_columns(tallow11.pack_stream([t.pack(1, "ab"), t.pack(2, "c")]), names=["n", "s"])
>>> cols["n"], cols["s"]
(array([1, 2], dtype=int16), array(['ab', 'c'], dtype=object)))");
    m.def("_column_types", &column_types, py::arg("template"), "The type text of each column of the template.");
    m.def("_record_boundary", &record_boundary, py::arg("data"), py::arg("start"), py::arg("at_least"),
          "The first record of a stream at or after at_least, found from the record at start.");
    m.def("_pack_columns", &pack_columns, py::arg("template"), py::arg("columns"), py::arg("records"),
          "The stream of records of columns [(type text, values)], for write_records().");
}

}  // namespace tallow::python
