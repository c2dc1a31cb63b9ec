// tallow11.Template with its layout, and pack, unpack, get and set over the C++ interface.
#include "record.h"

#include <string>
#include <vector>

#include "bindings.h"
#include "fast_methods.h"
#include "numbers.h"
#include "values.h"

namespace tallow::python {

namespace {

// The layout of one template as a read-only sequence of items, made item by item as
// they are asked for (a template may describe millions).
struct Layout {
    // Sharing ownership keeps the template alive for as long as Python holds the Layout, even
    // after the Template object it came from is gone.
    std::shared_ptr<const tallow::Template> tmpl;
};

// Used by set(), which converts a single item. pack() builds the same triple from a layout entry
// instead, once for all the items of that entry.
ItemType type_of(const tallow::LayoutItem &item) { return {item.type, item.fixed, item.width}; }

// The switch has no default, so a compiler can warn when a new stop reason is not handled. The
// return after it gives a defined result for a value outside the enumerators.
const char *stop_name(tallow::TemplateStop stop) {
    switch (stop) {
    case tallow::TemplateStop::End: return "end";
    case tallow::TemplateStop::BadCharacter: return "bad character";
    case tallow::TemplateStop::PendingNumber: return "pending number";
    }
    return "end";
}

// Both the Python constructor and unpickling come through here, so a restored template is read and
// its codec looked up just as for a new one. The argument has to go through call.text() before
// call.kind() is asked, because the kind is that of the text given.
PyTemplate make_template(py::handle text, const std::string &encoding, const std::string &errors) {
    TextCall call("Template");
    TextArg bytes = call.text(text, "template");
    return PyTemplate{std::make_shared<const tallow::Template>(bytes.view()), call.kind(),
                      StringCodec::named(encoding, errors)};
}

// The arguments that remake `t`: its template, and its codec where it is not the default.
std::string codec_repr(const PyTemplate &t) {
    // Compared with the stored codec name, not with what the caller typed. Template("$",
    // encoding="cp1252") therefore shows as Template('$', encoding='cp1252'), while a template
    // with the default codec and handler adds nothing.
    std::string out;
    if (t.codec.encoding != "utf-8") out += ", encoding='" + t.codec.encoding + "'";
    if (t.codec.errors != "strict") out += ", errors='" + t.codec.errors + "'";
    return out;
}

// Storage kept between calls (the GIL is held), taken out while in use so that a call
// made meanwhile (a value's __index__ may run any Python code) makes its own. Storage
// grown beyond a typical record is not kept.
template <class T>
class Reused {
public:
    // Moving the storage out leaves the kept vector empty, so a nested call finds nothing to share
    // and cannot overwrite values the outer call is still using.
    explicit Reused(T &kept) noexcept : kept_(kept), value(std::move(kept)) {}
    // Runs on exceptions too, so a failed conversion still gives its storage back. clear() drops
    // the contents but keeps the capacity, which is what the next call gains. The limit counts
    // elements: 4096 values for the vector, 4096 bytes for the string. With nested calls the inner
    // one returns its storage first and the outer one then replaces it.
    ~Reused() {
        if (value.capacity() <= 4096) {
            value.clear();
            kept_ = std::move(value);
        }
    }
    // A copy would return storage to the same kept object a second time.
    Reused(const Reused &) = delete;
    Reused &operator=(const Reused &) = delete;

private:
    T &kept_;

public:
    T value;
};

// pack() and unpack_record() both borrow this vector; the string below serves pack() alone. Code
// that uses either has to hold the GIL and go through Reused, not touch them directly.
std::vector<tallow::Value> kept_values;
std::string kept_record;

// The record string of the `count` values from `values`, one per item.
py::bytes pack(const PyTemplate &t, PyObject *const *values, std::size_t count) {
    // A reference into the template, which `t` keeps alive for the whole call.
    const tallow::TemplateLayout &layout = t.tmpl->layout();
    // a template that cannot be read to its end is refused as such, whatever the values
    if (layout.stop != tallow::TemplateStop::End) return py::bytes(tallow::pack(*t.tmpl, {}));
    // Checked before any value is converted, because the loop below indexes `values` by the
    // layout's items and would otherwise read past the arguments. For "%&" and three values the
    // error says that the template has 2 items and 3 values were given.
    if (count != static_cast<std::size_t>(layout.items)) {
        throw py::value_error("pack(): the template has " + std::to_string(layout.items) + " items, " +
                              std::to_string(count) + " values given");
    }
    // Taken out before the first to_value(), since that call may run Python code that packs or
    // unpacks another record.
    Reused<std::vector<tallow::Value>> converted(kept_values);
    converted.value.reserve(count);
    for (const tallow::LayoutEntry &entry : layout.entries) {
        // An entry stands for a run of entry.items consecutive items of one type, so the type is
        // built once per run.
        const ItemType type{entry.type, entry.fixed, entry.width};
        for (int k = 0; k < entry.items; ++k) {
            // The number of values converted so far is the index of the next argument, which keeps
            // the two in step across entries. After a first entry of three items, the next value
            // has i = 3 and is named as item 4 in errors: the number counts through the template,
            // not within the entry.
            std::size_t i = converted.value.size();
            converted.value.push_back(to_value(values[i], type, "pack", static_cast<int>(i + 1), t.codec));
        }
    }
    // Borrowed only once all values are converted, so no Python code of a value runs while this
    // buffer is out.
    Reused<std::string> record(kept_record);
    tallow::pack(*t.tmpl, converted.value, record.value);
    // Python copies the bytes, so the buffer can go back to kept_record on return. The new
    // reference is taken over without another increment. If the allocation fails the result is
    // null with a Python error set, which pack_method() tests for.
    return py::reinterpret_steal<py::bytes>(
        PyBytes_FromStringAndSize(record.value.data(), static_cast<Py_ssize_t>(record.value.size())));
}

// Template.pack(*values), called straight from Python.
PyObject *pack_method(PyObject *self, PyObject *const *args, Py_ssize_t nargs) noexcept {
    // Python calls this function through a C pointer, so no C++ exception may leave it; the
    // catch-all has to cover the conversion of `self` and the arguments as well as the packing.
    try {
        py::bytes record = pack(self_value<PyTemplate>(self), args, static_cast<std::size_t>(nargs));
        // Picks up the Python error already set by the failed allocation, so that it takes the
        // same way out as the other errors.
        if (!record) throw py::error_already_set();
        return record.release().ptr();
    } catch (...) {
        // A null result tells Python that an error is set, so the exception has to be turned into
        // a Python error before the return.
        raise_current_exception();
        return nullptr;
    }
}

// Template.unpack(record), called straight from Python: one argument, by position or as
// record=.
PyObject *unpack_method(PyObject *self, PyObject *const *args, Py_ssize_t nargs, PyObject *kwnames) noexcept {
    try {
        // In this calling convention `kwnames` is null or a tuple of names, and the keyword values
        // follow the positional ones in `args`, with `nargs` counting only the positional ones.
        Py_ssize_t keywords = kwnames == nullptr ? 0 : PyTuple_GET_SIZE(kwnames);
        // The sum refuses no argument, two arguments, and one of each kind. For unpack(record=r),
        // nargs is 0 and keywords is 1, and the name must then be exactly "record".
        if (nargs + keywords != 1 ||
            (keywords == 1 && PyUnicode_CompareWithASCIIString(PyTuple_GET_ITEM(kwnames, 0), "record") != 0)) {
            throw py::type_error("unpack() takes one argument, record");
        }
        const PyTemplate &t = self_value<PyTemplate>(self);
        // Holds the record whichever way it was passed: with no positional argument the keyword
        // value comes first in the array.
        PyObject *record = args[0];
        // The short way for the common case: an exact bytes object within the size limit is read
        // in place, without a TextArg. The caller's reference keeps it alive during the call, and
        // bytes do not change. Subclasses, other types and longer records are left to binary_arg()
        // to accept or refuse.
        if (PyBytes_CheckExact(record) && PyBytes_GET_SIZE(record) <= static_cast<Py_ssize_t>(kMaxString)) {
            return unpack_record(t, {PyBytes_AS_STRING(record), static_cast<std::size_t>(PyBytes_GET_SIZE(record))})
                .release()
                .ptr();
        }
        // Has to stay in scope until unpack_record() returns, because the view refers to what it
        // holds.
        TextArg bytes = binary_arg(record, "unpack", "record");
        return unpack_record(t, bytes.view()).release().ptr();
    } catch (...) {
        raise_current_exception();
        return nullptr;
    }
}

// A faulty template (reading stopped early) as the error of an item it does not reach:
// RecordError with the record functions' -1, saying where and why reading stopped.
void refuse_faulty(const PyTemplate &t, int item_no) {
    // Returns quietly when the template is whole or the item lies before the stop, so each caller
    // follows it with its own "no item" error. If reading stopped after two items, item 3 is
    // refused here, while items 1 and 2 can still be read and set.
    if (!t.tmpl->valid() && item_no > t.tmpl->items()) throw tallow::RecordError(TALLOW_BAD_TEMPLATE, t.tmpl->stop_reason());
}

py::object get(const PyTemplate &t, py::handle record, py::handle n) {
    TextArg bytes = binary_arg(record, "get", "record");
    int item_no = read_int(n, "get", "n");
    try {
        // The template's kind decides whether a string comes back as str or bytes; the function
        // name and item number are passed for error messages.
        return from_value(tallow::get_item(*t.tmpl, bytes.view(), item_no), t.kind, t.codec, "get", item_no);
    } catch (const std::out_of_range &) {
        // Comes before the IndexError so that a fault in the template is reported as the cause,
        // not a record that seems too short.
        refuse_faulty(t, item_no);
        throw py::index_error("get(): the record holds no item " + std::to_string(item_no));
    }
}

py::bytes set(const PyTemplate &t, py::handle record, py::handle n, py::handle value) {
    TextArg bytes = binary_arg(record, "set", "record");
    int item_no = read_int(n, "set", "n");
    // Works on a copy: Python bytes are immutable, so the caller's record stays as it was and the
    // change is returned as a new object.
    std::string changed(bytes.view());
    if (item_no < 1 || item_no > t.tmpl->layout().items) {
        // no such item, so no type to read the value by: the C++ interface answers for
        // the template and the record as they are (an unusable template, or no item)
        try {
            // The zero only fills the parameter; this call is made for the error it may raise. No
            // path out of this block returns a record, so whatever happens to `changed` here is
            // dropped.
            tallow::set_item(*t.tmpl, changed, item_no, tallow::Value{std::int16_t{0}});
        } catch (const std::out_of_range &) {
            // The template's fault takes precedence; otherwise the original exception goes on, and
            // pybind11 turns std::out_of_range into IndexError.
            refuse_faulty(t, item_no);
            throw;
        }
        // Reached when set_item() raised nothing, so the missing item still has to be reported,
        // again with the template's fault first.
        refuse_faulty(t, item_no);
        throw py::index_error("set(): the template has no item " + std::to_string(item_no));
    }
    // The item's existence is settled by now, so the layout can be asked for its type. A value
    // that does not fit fails here, before the record copy is touched.
    tallow::Value converted = to_value(value, type_of(t.tmpl->layout().item(item_no)), "set", item_no, t.codec);
    tallow::set_item(*t.tmpl, changed, item_no, converted);
    return py::bytes(changed);
}

}  // namespace

// Serves both Template.unpack() and the stream iterator; `function` lets a string error name the
// one the user called. The vector is borrowed because decoding a string may run Python code that
// unpacks another record.
py::tuple unpack_record(const PyTemplate &t, std::string_view record, const char *function) {
    Reused<std::vector<tallow::Value>> values(kept_values);
    // The whole record is read before any Python object is made, so a damaged record raises
    // without a partly filled tuple.
    tallow::unpack(*t.tmpl, record, values.value);
    // The new tuple starts with empty slots, filled in order below. If an item fails, its
    // destructor frees the tuple and the items already stored; Python allows empty slots there.
    py::tuple out(values.value.size());
    for (std::size_t i = 0; i < values.value.size(); ++i) {
        const tallow::Value &v = values.value[i];
        PyObject *item = nullptr;
        // The case numbers are the positions of the alternatives in tallow::Value, so a change to
        // their order needs the same change here.
        switch (v.index()) {  // the numbers here, without a call; the rest by from_value
        case 0: item = PyLong_FromLong(*std::get_if<0>(&v)); break;
        case 1: item = PyLong_FromLong(*std::get_if<1>(&v)); break;
        case 2: item = PyFloat_FromDouble(static_cast<double>(*std::get_if<2>(&v))); break;
        case 3: item = PyFloat_FromDouble(*std::get_if<3>(&v)); break;
        // release() gives up ownership of the new object, since the tuple slot is about to take it
        // over.
        default: item = from_value(v, t.kind, t.codec, function, static_cast<int>(i + 1)).release().ptr(); break;
        }
        // The number constructors report failure by a null result with a Python error set.
        if (item == nullptr) throw py::error_already_set();
        // Takes over the reference without a check or an increment, which is right only because
        // the tuple is new and each slot is filled once.
        PyTuple_SET_ITEM(out.ptr(), static_cast<Py_ssize_t>(i), item);
    }
    return out;
}

// The two layout classes are bound without a constructor: Python gets their objects from a
// template's layout, not by calling the class.
void bind_record(py::module_ &m) {
    py::class_<tallow::LayoutItem>(m, "ItemLayout", R"(ItemLayout

One item of a template and the field of a host record that holds it: number and
piece (from 1), type ("%", "&", "!", "#", "@" or "$"), fixed (a "$*n" string),
width (n of "$*n", else 0), offset and size of its field in a host record (for
a "$" item: of its 4-byte string slot), slot_string (a "$" item's string within
its slot, from 0).)")
        .def_readonly("number", &tallow::LayoutItem::number)
        .def_readonly("piece", &tallow::LayoutItem::piece)
        .def_property_readonly("type", [](const tallow::LayoutItem &i) { return std::string(1, i.type); })
        .def_readonly("fixed", &tallow::LayoutItem::fixed)
        .def_readonly("width", &tallow::LayoutItem::width)
        .def_readonly("offset", &tallow::LayoutItem::offset)
        .def_readonly("size", &tallow::LayoutItem::size)
        .def_readonly("slot_string", &tallow::LayoutItem::slot_string)
        .def("__eq__",
             [](const tallow::LayoutItem &a, const tallow::LayoutItem &b) {
                 // Compares the fields alone, so items of different templates are equal when
                 // number, place and type agree.
                 return a.number == b.number && a.piece == b.piece && a.type == b.type && a.fixed == b.fixed &&
                        a.width == b.width && a.offset == b.offset && a.size == b.size &&
                        a.slot_string == b.slot_string;
             })
        .def("__repr__", [](const tallow::LayoutItem &i) {
            return "ItemLayout(number=" + std::to_string(i.number) + ", piece=" + std::to_string(i.piece) +
                   ", type='" + std::string(1, i.type) + "', fixed=" + (i.fixed ? "True" : "False") +
                   ", width=" + std::to_string(i.width) + ", offset=" + std::to_string(i.offset) +
                   ", size=" + std::to_string(i.size) + ", slot_string=" + std::to_string(i.slot_string) + ")";
        });

    py::class_<Layout>(m, "Layout", R"(Layout

The items of a template, a sequence of ItemLayout (layout[0] is item 1), with
host_record_size (bytes of the host record the items fill), record_size (bytes
of the template's empty record string), stop ("end", "bad character" or
"pending number": why reading the template stopped) and stop_offset (where).)")
        .def("__len__", [](const Layout &l) { return static_cast<std::size_t>(l.tmpl->layout().items); })
        .def("__getitem__",
             [](const Layout &l, py::handle index) {
                 long long items = l.tmpl->layout().items;
                 // The limits leave ample room for adding the item count below. An index beyond
                 // them is an OverflowError; one within them but outside the layout is an
                 // IndexError.
                 long long i = read_integer(index, "Layout", "index", LLONG_MIN / 2, LLONG_MAX / 2);
                 // Negative indexes count from the end, as in a list. With three items, -1 becomes
                 // 2 and so item 3, while -4 becomes -1 and is refused. An empty layout refuses
                 // every index.
                 if (i < 0) i += items;
                 if (i < 0 || i >= items) throw py::index_error("layout index out of range");
                 return l.tmpl->layout().item(static_cast<int>(i + 1));
             })
        .def("__iter__",
             [](const Layout &l) {
                 // The iterator returned holds this list, so it goes on working without the Layout
                 // or the template.
                 py::list items;
                 for (int n = 1; n <= l.tmpl->layout().items; ++n) items.append(py::cast(l.tmpl->layout().item(n)));
                 return py::iter(items);
             })
        .def_property_readonly("host_record_size", [](const Layout &l) { return l.tmpl->layout().host_record_size; })
        .def_property_readonly("record_size", [](const Layout &l) { return l.tmpl->layout().record_size; })
        .def_property_readonly("stop", [](const Layout &l) { return stop_name(l.tmpl->layout().stop); })
        .def_property_readonly("stop_offset", [](const Layout &l) { return l.tmpl->layout().stop_offset; })
        .def("__repr__", [](const Layout &l) {
            const tallow::TemplateLayout &layout = l.tmpl->layout();
            return "<Layout of " + std::to_string(layout.items) + " items, host record " +
                   std::to_string(layout.host_record_size) + " bytes, stop '" + stop_name(layout.stop) + "' at " +
                   std::to_string(layout.stop_offset) + ">";
        });

    // Kept in a variable because pack and unpack are added to the class separately, after the
    // chained definitions.
    py::class_<PyTemplate> template_class(m, "Template", R"(Template(template, encoding='utf-8', errors='strict')

A template of type codes, read once: % 16-bit and & 32-bit integers (int),
! single and # double reals (float), @ currency (decimal.Decimal, four places),
$ a string and $*n a string of width n in a host record (str or bytes), with
the prefixes Rn (n pieces), An (n items a piece) and Xn (ignored). Records are
bytes. The strings of its records come back as str when the template is a str,
decoded with the codec `encoding` (any that Python knows: 'utf-8', 'cp1252',
'latin-1', ...) and the error handler `errors`, and as bytes when the template
is bytes. A str value is encoded the same way for pack and set, whatever the
template's kind. A string the codec cannot decode or encode raises
UnicodeDecodeError or UnicodeEncodeError naming the item.

>>> t = tallow11.Template("%$*5$")
>>> rec = t.pack(7, "AB", "hello")
>>> rec.hex(" ")
'07 00 02 00 41 42 05 00 68 65 6c 6c 6f'
>>> t.unpack(rec)
(7, 'AB   ', 'hello')
>>> t.get(t.set(rec, 1, 42), 1)
42
>>> old = tallow11.Template("$", encoding="cp1252")
>>> old.pack("café €5")
b'\x07\x00caf\xe9 \x805'
>>> old.unpack(b"\x03\x00\x93a\x94")
('“a”',))");
    // Nothing bound here changes a Template: its properties are read-only and set() returns a new
    // record. That is what lets it be hashed and share its template with Layout objects.
    template_class
        .def(py::init(&make_template), py::arg("template"), py::arg("encoding") = "utf-8",
             py::arg("errors") = "strict")
        .def_property_readonly("encoding", [](const PyTemplate &t) { return t.codec.encoding; },
                               "The codec of str strings, by the name codecs.lookup() gives it.")
        .def_property_readonly("errors", [](const PyTemplate &t) { return t.codec.errors; },
                               "The error handler of that codec ('strict', 'replace', ...).")
        .def_property_readonly("items", [](const PyTemplate &t) { return t.tmpl->items(); },
                               "The number of items (a true count, not wrapped to 16 bits).")
        .def_property_readonly("pieces", [](const PyTemplate &t) { return t.tmpl->pieces(); },
                               "The number of pieces (a true count).")
        .def_property_readonly("valid", [](const PyTemplate &t) { return t.tmpl->valid(); },
                               R"(True when the whole template was read; False when reading stopped early
at a bad character or a pending number (layout.stop and layout.stop_offset say
where and why). The queries still answer for the items before the stop.

>>> tallow11.Template("%$").valid, tallow11.Template("R%Z").valid
(True, False))")
        .def(
            "item_type",
            [](const PyTemplate &t, py::handle n) { return t.tmpl->item_type(read_int(n, "item_type", "n")); },
            py::arg("n"), R"(item_type(n) -> str

The type text of item n: "%", "&", "!", "#", "@", "$" or "$*12"; "" when the
template has no such item.

>>> tallow11.Template("%$*12&").item_type(2)
'$*12')")
        .def_property_readonly("layout", [](const PyTemplate &t) { return Layout{t.tmpl}; },
                               R"(The Layout: every item's type, width, offset and size in a host record.

>>> tallow11.Template("%$*5$").layout[1]
ItemLayout(number=2, piece=2, type='$', fixed=True, width=5, offset=2, size=5, slot_string=0))")
        .def("get", &get, py::arg("record"), py::arg("n"), R"(get(record, n) -> value

Item n of the record string. IndexError when the record ends before it;
RecordError (code -1) for an item after a fault in the template, and (code 502,
naming the limit) for a record string over the 32767 bytes the item functions read.

>>> tallow11.Template("%$").get(b"\x07\x00\x02\x00hi", 2)
'hi')")
        .def("set", &set, py::arg("record"), py::arg("n"), py::arg("value"), R"(set(record, n, value) -> bytes

The record string with item n set to value; an empty record is first made the
template's empty record.

>>> tallow11.Template("%&").set(b"", 2, 5)
b'\x00\x00\x05\x00\x00\x00')")
        .def("iter_unpack", &iter_unpack, py::arg("data"), R"(iter_unpack(data) -> iterator of tuples

The values of each record of a stream: records one after another, each preceded
by its length as a 16-bit little-endian word (the layout pack_stream makes).
Records are delivered until the first that is damaged or cut short, which
raises a RecordError whose offset is the record's in the stream: its code for a
record that does not unpack, 502 for a stream that ends inside a length word or
a record.

>>> t = tallow11.Template("%")
>>> list(t.iter_unpack(tallow11.pack_stream([t.pack(1), t.pack(2)])))
[(1,), (2,)])")
        // Templates are values: equal when their bytes are, given in the same kind of text
        // (a str template and a bytes one give back different kinds of strings), with the
        // same codec.
        .def("__eq__",
             [](const PyTemplate &t, py::handle other) -> py::object {
                 // `other` is taken as a plain handle so that any object gets here. NotImplemented
                 // lets Python try the other operand and then fall back to identity, so comparing
                 // with a number gives False instead of an error.
                 if (!py::isinstance<PyTemplate>(other)) return py::reinterpret_borrow<py::object>(Py_NotImplemented);
                 const PyTemplate &o = other.cast<const PyTemplate &>();
                 // The bytes are compared, not the layouts, so "%%" and "R2%" are unequal. The
                 // hash below uses the bytes alone: equal templates hash alike, and a str and a
                 // bytes template with the same bytes merely share a hash value.
                 return py::bool_(t.kind == o.kind && t.tmpl->bytes() == o.tmpl->bytes() &&
                                  t.codec.encoding == o.codec.encoding && t.codec.errors == o.codec.errors);
             })
        .def("__hash__",
             [](const PyTemplate &t) { return py::hash(py::bytes(std::string(t.tmpl->bytes()))); })
        .def("__repr__", [](const PyTemplate &t) {
            // Python's own repr does the quoting and adds the b prefix for a bytes template, so
            // the text can be given back to the constructor.
            return "Template(" + py::repr(make_text(t.kind, t.tmpl->bytes())).cast<std::string>() + codec_repr(t) +
                   ")";
        })
        .def(py::pickle(
            [](const PyTemplate &t) {
                // The text is stored in its own kind, because make_template() finds out from it
                // whether strings come back as str or bytes.
                return py::make_tuple(make_text(t.kind, t.tmpl->bytes()), t.codec.encoding, t.codec.errors);
            },
            [](const py::tuple &state) {
                // A state holding the template alone gets the default codec; otherwise three
                // elements are expected, in the order written above.
                if (state.size() == 1) return make_template(state[0], "utf-8", "strict");
                return make_template(state[0], state[1].cast<std::string>(), state[2].cast<std::string>());
            }));

    // pack and unpack are called straight from Python, without pybind11's dispatch, which
    // would cost as much as the work itself.
    static PyMethodDef pack_def = {"pack", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(&pack_method)),
                                   METH_FASTCALL, R"(pack(*values) -> bytes

The record string of the values, one per item in template order (a slot "A3$"
takes three strings), like struct.pack. Ints are range-checked (OverflowError),
a "$*n" string may hold at most n bytes; trailing spaces of a "$*n" string are
not stored.

>>> tallow11.Template("%&").pack(1, -2)
b'\x01\x00\xfe\xff\xff\xff')"};
    // Static because Python keeps a pointer to the definition for as long as the method exists.
    // The flags must match the real parameters of unpack_method(), since the casts hide its type
    // from the compiler: with METH_KEYWORDS Python passes the fourth argument, `kwnames`, which
    // pack_method() does not have.
    static PyMethodDef unpack_def = {
        "unpack", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(&unpack_method)),
        METH_FASTCALL | METH_KEYWORDS, R"(unpack(record) -> tuple

The values of the record string, one per item; "$*n" strings padded with spaces
to n. RecordError when the record is too short or damaged.

>>> tallow11.Template("%@").unpack(b"\x07\x00\x40\xe2\x01\x00\x00\x00\x00\x00")
(7, Decimal('12.3456')))"};
    install_method(template_class, &pack_def);
    install_method(template_class, &unpack_def);
}

}  // namespace tallow::python
