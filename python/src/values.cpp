/*
 * Converts Python objects to tallow::Value by the item's type character, and back by the
 * alternative the variant holds. to_value takes the common exact types at once and passes the
 * rest, failures included, to to_value_checked, which tests again and raises errors that name the
 * function and item. A value both paths accept must therefore give the same result in both.
 * Currency travels as a whole number of ten-thousandths and never through a double, and str items
 * go through the StringCodec.
 */
#include "values.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "numbers.h"

namespace tallow::python {

namespace {

constexpr std::int64_t kMaxCurrency = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMinCurrency = std::numeric_limits<std::int64_t>::min();

// decimal.Decimal, looked up once and kept for the process's life.
py::handle decimal_class() {
    static PyObject *cls = py::object(py::module_::import("decimal").attr("Decimal")).release().ptr();
    return cls;
}

// "item 3 (&)", for messages.
std::string item_name(int item_no, const ItemType &item) {
    return "item " + std::to_string(item_no) + " (" + type_text(item) + ")";
}

[[noreturn]] void wrong_type(py::handle obj, const std::string &what, const char *wanted) {
    throw py::type_error(what + " takes " + wanted + ", not " + Py_TYPE(obj.ptr())->tp_name);
}

// A Decimal as a count of ten-thousandths, exactly: ValueError for a value that is not
// finite or has a nonzero digit past the fourth place, OverflowError beyond 64 bits.
std::int64_t decimal_ten_thousandths(py::handle obj, const std::string &what) {
    // as_tuple() gives sign, digits and exponent: Decimal("-1.25") is (1, (1, 2, 5), -2).
    py::tuple parts = obj.attr("as_tuple")();
    bool negative = parts[0].cast<int>() != 0;
    py::tuple digits = parts[1];
    py::object exponent = parts[2];
    // Infinities and NaNs carry a letter in place of the exponent.
    if (!PyLong_Check(exponent.ptr())) throw py::value_error(what + ": a currency value must be finite");
    long long exp = exponent.cast<long long>();
    std::size_t count = digits.size();
    // the digits below the fourth place must be zeros; they are dropped
    std::size_t kept = count;
    // Decimal("1.50000") has the digits 1 5 0 0 0 0 and exponent -5, so one zero is dropped and
    // 15000 remains. The test on `kept` ends the loop early for a zero with a very low exponent,
    // such as 0E-1000, which keeps no digit and gives 0.
    if (exp < -4) {
        long long dropped = -4 - exp;
        for (long long i = 0; i < dropped && kept > 0; ++i) {
            if (digits[kept - 1].cast<int>() != 0) {
                throw py::value_error(what + ": " + py::str(obj).cast<std::string>() +
                                      " has more than four decimal places");
            }
            --kept;
        }
        exp = -4;
    }
    // magnitude = digits[0..kept) * 10^(exp + 4), built in unsigned 64 bits with checks
    const unsigned long long limit = negative ? 9223372036854775808ULL : 9223372036854775807ULL;
    // The limit is one higher for negative values, as the lowest 64-bit integer has no positive
    // counterpart.
    unsigned long long magnitude = 0;
    for (std::size_t i = 0; i < kept; ++i) {
        auto d = static_cast<unsigned>(digits[i].cast<int>());
        // Tested before multiplying, so the product cannot wrap. With 922337203685477580 so far, a
        // last digit 7 passes for either sign, while 8 passes only for a negative value.
        if (magnitude > (limit - d) / 10) {
            PyErr_Format(PyExc_OverflowError, "%s: %S is out of the currency range", what.c_str(), obj.ptr());
            throw py::error_already_set();
        }
        magnitude = magnitude * 10 + d;
    }
    // Scales up to ten-thousandths: Decimal("12") has exponent 0, so 12 is multiplied by ten four
    // times to 120000. A zero leaves at once and any other magnitude meets the limit within 19
    // rounds, so a huge exponent costs no time.
    for (long long i = 0; i < exp + 4 && magnitude != 0; ++i) {
        if (magnitude > limit / 10) {
            PyErr_Format(PyExc_OverflowError, "%s: %S is out of the currency range", what.c_str(), obj.ptr());
            throw py::error_already_set();
        }
        magnitude *= 10;
    }
    // The magnitude 2^63 does not fit a signed 64-bit integer, so it cannot be converted and then
    // negated like the others.
    if (negative) return magnitude == 9223372036854775808ULL ? kMinCurrency : -static_cast<std::int64_t>(magnitude);
    return static_cast<std::int64_t>(magnitude);
}

// A double for a ! item: OverflowError for a finite value that rounds beyond the
// largest single.
float to_single(double d, py::handle obj, const std::string &what) {
    // The bound lies halfway between the largest single and 2^128; from there on rounding to
    // nearest would give infinity. Finite values just below it round down to the largest single,
    // and infinities and NaNs pass through.
    if (std::isfinite(d) && std::fabs(d) >= 0x1.ffffffp127) {
        PyErr_Format(PyExc_OverflowError, "%s: %S is too large for a single-precision real", what.c_str(), obj.ptr());
        throw py::error_already_set();
    }
    return static_cast<float>(d);
}

double to_double(py::handle obj, const std::string &what) {
    if (!PyFloat_Check(obj.ptr()) && !PyLong_Check(obj.ptr())) wrong_type(obj, what, "a float");
    double d = PyFloat_AsDouble(obj.ptr());
    // -1.0 is both a valid result and the error mark, so only a pending exception tells them
    // apart. An int too large for a double, such as 10**400, fails here.
    if (d == -1.0 && PyErr_Occurred()) throw py::error_already_set();
    return d;
}

}  // namespace

StringCodec StringCodec::named(const std::string &encoding, const std::string &errors) {
    py::module_ codecs = py::module_::import("codecs");
    StringCodec codec;
    // The looked-up name replaces the caller's spelling, so an alias such as "UTF8" also becomes
    // "utf-8" and gets the strict UTF-8 shortcut.
    codec.encoding = codecs.attr("lookup")(encoding).attr("name").cast<std::string>();
    codecs.attr("lookup_error")(errors);
    codec.errors = errors;
    codec.utf8_strict = codec.encoding == "utf-8" && codec.errors == "strict";
    return codec;
}

void raise_named_unicode_error(const std::string &what) {
    // Needs a Python exception already set. One that is no UnicodeError is raised on unchanged.
    if (PyErr_ExceptionMatches(PyExc_UnicodeError)) {
        PyObject *type, *value, *traceback;
        PyErr_Fetch(&type, &value, &traceback);
        PyErr_NormalizeException(&type, &value, &traceback);
        // Fetching cleared the error indicator, so attributes can be read and set. The reason is
        // changed in the exception object itself, which keeps its class, its object and the
        // failing positions.
        py::object reason = py::reinterpret_steal<py::object>(PyObject_GetAttrString(value, "reason"));
        if (reason) {
            py::str named(what + ": " + py::str(reason).cast<std::string>());
            PyObject_SetAttrString(value, "reason", named.ptr());
        }
        // Drops an error from the attribute calls, for instance when there is no reason to read,
        // before the first exception is put back. PyErr_Restore takes over the three references.
        PyErr_Clear();
        PyErr_Restore(type, value, traceback);
    }
    throw py::error_already_set();
}

std::string type_text(const ItemType &item) {
    if (item.fixed) return "$*" + std::to_string(item.width);
    return std::string(1, item.type);
}

namespace {

// The checked conversion, with its messages: every value that the quick one in to_value
// does not take.
tallow::Value to_value_checked(py::handle obj, const ItemType &item, const char *function, int item_no,
                               const StringCodec &codec) {
    switch (item.type) {
    case '%':
    case '&': {
        std::string name = item_name(item_no, item);
        // Anything with __index__ is accepted, such as a NumPy integer, not just int itself.
        if (PyFloat_Check(obj.ptr()) || !PyIndex_Check(obj.ptr())) wrong_type(obj, function + ("(): " + name), "an int");
        if (item.type == '%') {
            return static_cast<std::int16_t>(read_integer(obj, function, name.c_str(), INT16_MIN, INT16_MAX));
        }
        return static_cast<std::int32_t>(read_integer(obj, function, name.c_str(), INT32_MIN, INT32_MAX));
    }
    case '!': {
        std::string what = function + ("(): " + item_name(item_no, item));
        return to_single(to_double(obj, what), obj, what);
    }
    case '#':
        return to_double(obj, function + ("(): " + item_name(item_no, item)));
    case '@': {
        std::string name = item_name(item_no, item);
        std::string what = function + ("(): " + name);
        if (PyLong_Check(obj.ptr())) {
            // An int counts whole units. Dividing the bounds by 10000 keeps the product in 64
            // bits: the largest, 922337203685477, gives 9223372036854770000.
            long long units = read_integer(obj, function, name.c_str(), kMinCurrency / 10000, kMaxCurrency / 10000);
            return tallow::Currency{static_cast<std::int64_t>(units) * 10000};
        }
        // A float is refused here and not rounded to four places.
        if (PyObject_IsInstance(obj.ptr(), decimal_class().ptr()) != 1) wrong_type(obj, what, "a decimal.Decimal");
        return tallow::Currency{decimal_ten_thousandths(obj, what)};
    }
    default: {
        std::string what = function + ("(): " + item_name(item_no, item));
        // A str must be caught before TextArg::from, which would encode it as UTF-8 with
        // surrogateescape whatever the codec says.
        if (PyUnicode_Check(obj.ptr())) {
            std::string bytes = codec.encode(obj, [&] { return what; });
            if (bytes.size() > kMaxString) throw_too_long(what, bytes.size());
            return bytes;
        }
        std::optional<TextArg> text = TextArg::from(obj);
        if (!text) wrong_type(obj, what, "str or bytes");
        if (text->view().size() > kMaxString) throw_too_long(what, text->view().size());
        return std::string(text->view());
    }
    }
}

}  // namespace

tallow::Value to_value(py::handle obj, const ItemType &item, const char *function, int item_no,
                       const StringCodec &codec) {
    // The common values are taken at once, with no message made; the rest, and every
    // failure, go through the checked conversion.
    PyObject *o = obj.ptr();
    switch (item.type) {
    case '%':
    case '&':
        // Exact ints only; bool and other subclasses take the checked path. An int too large for a
        // long sets `overflow` and no exception, so it just falls through, as 40000 does for a %
        // item.
        if (PyLong_CheckExact(o)) {
            int overflow = 0;
            long v = PyLong_AsLongAndOverflow(o, &overflow);
            if (overflow == 0 && item.type == '%' && v >= INT16_MIN && v <= INT16_MAX) return static_cast<std::int16_t>(v);
            if (overflow == 0 && item.type == '&' && v >= INT32_MIN && v <= INT32_MAX) return static_cast<std::int32_t>(v);
        }
        break;
    case '!':
        if (PyFloat_CheckExact(o)) {
            double d = PyFloat_AS_DOUBLE(o);
            // Must stay the same bound as in to_single, or the two paths would disagree about the
            // largest values.
            if (!(std::isfinite(d) && std::fabs(d) >= 0x1.ffffffp127)) return static_cast<float>(d);
        }
        break;
    case '#':
        if (PyFloat_CheckExact(o)) return PyFloat_AS_DOUBLE(o);
        break;
    case '@': break;
    default:
        if (PyBytes_CheckExact(o) && PyBytes_GET_SIZE(o) <= static_cast<Py_ssize_t>(kMaxString))
            return std::string(PyBytes_AS_STRING(o), static_cast<std::size_t>(PyBytes_GET_SIZE(o)));
        if (PyUnicode_CheckExact(o) && codec.utf8_strict) {
            Py_ssize_t len = 0;
            const char *utf8 = PyUnicode_AsUTF8AndSize(o, &len);
            if (utf8 != nullptr && len <= static_cast<Py_ssize_t>(kMaxString))
                return std::string(utf8, static_cast<std::size_t>(len));
            // A lone surrogate leaves an exception set. It is cleared because the checked path
            // encodes again and raises it with the item's name; a str that is merely too long also
            // ends up there.
            PyErr_Clear();
        }
        break;
    }
    return to_value_checked(obj, item, function, item_no, codec);
}

py::object from_value(const tallow::Value &value, Kind strings, const StringCodec &codec, const char *function,
                      int item_no) {
    // the numbers at once; a currency value and strings by the visitor below
    PyObject *quick = nullptr;
    switch (value.index()) {
    case 0: quick = PyLong_FromLong(*std::get_if<0>(&value)); break;
    case 1: quick = PyLong_FromLong(*std::get_if<1>(&value)); break;
    case 2: quick = PyFloat_FromDouble(static_cast<double>(*std::get_if<2>(&value))); break;
    case 3: quick = PyFloat_FromDouble(*std::get_if<3>(&value)); break;
    default: break;
    }
    if (quick != nullptr) return py::reinterpret_steal<py::object>(quick);
    // For a number, a null `quick` means that Python could not create the object and has set an
    // exception. For the other alternatives it means that nothing was tried yet.
    if (value.index() < 4) throw py::error_already_set();
    // std::visit needs an overload for each alternative, so the numbers appear here although they
    // were dealt with above.
    struct Visitor {
        Kind strings;
        const StringCodec &codec;
        const char *function;
        int item_no;
        py::object operator()(std::int16_t v) const { return py::int_(v); }
        py::object operator()(std::int32_t v) const { return py::int_(v); }
        py::object operator()(float v) const { return py::float_(static_cast<double>(v)); }
        py::object operator()(double v) const { return py::float_(v); }
        py::object operator()(const tallow::Currency &v) const {
            // exactly, through its decimal text: units, a point, four places
            std::int64_t n = v.ten_thousandths;
            // Subtracting in unsigned arithmetic also works for the lowest 64-bit value, whose
            // signed negation would overflow.
            unsigned long long magnitude = n < 0 ? 0ULL - static_cast<unsigned long long>(n)
                                                 : static_cast<unsigned long long>(n);
            // The remainder loses its leading zeros as text, so they are put back: 50 gives "50",
            // padded to "0.0050". The sign is written separately because the units of -50 are 0
            // and could not carry it.
            std::string places = std::to_string(magnitude % 10000);
            std::string text = (n < 0 ? "-" : "") + std::to_string(magnitude / 10000) + "." +
                               std::string(4 - places.size(), '0') + places;
            // Decimal built from text is exact whatever the precision of the current context.
            return decimal_class()(text);
        }
        py::object operator()(const std::string &v) const {
            // Bytes are returned without the codec, so a string it cannot decode is still readable
            // this way.
            if (strings == Kind::Bytes) return py::bytes(v);
            return codec.decode(v, [&] { return std::string(function) + "(): item " + std::to_string(item_no); });
        }
    };
    return std::visit(Visitor{strings, codec, function, item_no}, value);
}

}  // namespace tallow::python
