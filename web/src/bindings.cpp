// The module's functions for JavaScript (embind): the C++ interface's field and text
// functions and template queries on bytes, and the page's views of templates, records
// and fields. Strings come in as Uint8Array (or JavaScript strings, taken as UTF-8) and
// bytes go out as Uint8Array. No C++ exception crosses into JavaScript: a failure comes
// back as an Error object, which the page's wrapper throws.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <string>

#include "cli/escapes.h"
#include "cli/failure.h"
#include "cli/records/record_codec.h"
#include "cli/records/record_rows.h"
#include "cli/records/item_value.h"
#include "tallow11/tallow11.hpp"
#include "web/src/fields_view.h"
#include "web/src/record_view.h"
#include "web/src/template_view.h"

using emscripten::val;

namespace tallow::web {
namespace {

// A copy of `bytes` as a new Uint8Array.
val bytes_of(std::string_view bytes) {
    return val::global("Uint8Array").new_(emscripten::typed_memory_view(bytes.size(), reinterpret_cast<const unsigned char *>(bytes.data())))
        .call<val>("slice");
}

val error_of(const std::string &message) { return val::global("Error").new_(message); }

// The bytes of a Uint8Array, copied in one step (large files: no byte-by-byte loop).
std::string bytes_from(const val &array) {
    std::string bytes(array["length"].as<std::size_t>(), '\0');
    val(emscripten::typed_memory_view(bytes.size(), reinterpret_cast<unsigned char *>(bytes.data()))).call<void>("set", array);
    return bytes;
}

// UTF-8 bytes as a JavaScript string, decoded in one step.
val text_of(std::string_view utf8) {
    static val decoder = val::global("TextDecoder").new_();
    return decoder.call<val>("decode", emscripten::typed_memory_view(utf8.size(), reinterpret_cast<const unsigned char *>(utf8.data())));
}

// Runs `f`, giving its result, or an Error with the message of what it threw.
template <typename F>
val guarded(F &&f) {
    try {
        return f();
    } catch (const cli::Failure &failure) {
        return error_of(failure.message);
    } catch (const std::exception &e) {
        return error_of(e.what());
    }
}

using Bytes = const std::string &;

// ---- fields and text: the C++ interface, one call each ----------------------------
val field(Bytes s, Bytes d, int n) { return guarded([&] { return bytes_of(tallow::field(s, d, n)); }); }
val count_fields(Bytes s, Bytes d) { return guarded([&] { return val(tallow::count_fields(s, d)); }); }
val count_delimiters(Bytes s, Bytes d) { return guarded([&] { return val(tallow::count_delimiters(s, d)); }); }
val find_delimiter(Bytes s, Bytes d, int n) { return guarded([&] { return val(static_cast<double>(tallow::find_delimiter(s, d, n))); }); }
val tell_field(Bytes s, Bytes d, double p) { return guarded([&] { return val(tallow::tell_field(s, d, static_cast<long>(p))); }); }
val find_field(Bytes s, Bytes d, int start, Bytes text, int mode) {
    return guarded([&] { return val(tallow::find_field(s, d, start, text, mode)); });
}
val put_field(Bytes s, Bytes d, int n, Bytes v) { return guarded([&] { return bytes_of(tallow::put_field(s, d, n, v)); }); }
val insert_field(Bytes s, Bytes d, int n, Bytes v) { return guarded([&] { return bytes_of(tallow::insert_field(s, d, n, v)); }); }
val remove_field(Bytes s, Bytes d, int n) { return guarded([&] { return bytes_of(tallow::remove_field(s, d, n)); }); }
val replace_delimiters(Bytes s, Bytes a, Bytes b) { return guarded([&] { return bytes_of(tallow::replace_delimiters(s, a, b)); }); }
val trim(Bytes s) { return guarded([&] { return bytes_of(tallow::trim(s)); }); }
val proper(Bytes s) { return guarded([&] { return bytes_of(tallow::proper(s)); }); }
val reverse(Bytes s) { return guarded([&] { return bytes_of(tallow::reverse(s)); }); }
val ljustify(Bytes s, int w, Bytes f) { return guarded([&] { return bytes_of(tallow::ljustify(s, w, f)); }); }
val rjustify(Bytes s, int w, Bytes f) { return guarded([&] { return bytes_of(tallow::rjustify(s, w, f)); }); }
val cjustify(Bytes s, int w, Bytes f) { return guarded([&] { return bytes_of(tallow::cjustify(s, w, f)); }); }
val strip_out(Bytes s, Bytes set) { return guarded([&] { return bytes_of(tallow::strip_out(s, set)); }); }
val leave_only(Bytes s, Bytes set) { return guarded([&] { return bytes_of(tallow::leave_only(s, set)); }); }
val translate(Bytes s, Bytes from, Bytes to) { return guarded([&] { return bytes_of(tallow::translate(s, from, to)); }); }
val decode_escapes(Bytes s) { return guarded([&] { return bytes_of(cli::decode_escapes(s, "the text")); }); }

// ---- templates ----------------------------------------------------------------------
// The template queries: {items, pieces, types: [...], pieceFirst: [...], pieceSize: [...]}
// for the first `limit` items and pieces.
val template_queries(Bytes t, int limit) {
    return guarded([&] {
        Template tmpl(t);
        val out = val::object();
        out.set("items", tmpl.items());
        out.set("pieces", tmpl.pieces());
        val types = val::array(), first = val::array(), size = val::array();
        for (int i = 1; i <= tmpl.items() && i <= limit; ++i) types.call<void>("push", tmpl.item_type(i));
        for (int p = 1; p <= tmpl.pieces() && p <= limit; ++p) {
            first.call<void>("push", tmpl.piece_item_no(p));
            size.call<void>("push", tmpl.piece_size(p));
        }
        out.set("types", types);
        out.set("pieceFirst", first);
        out.set("pieceSize", size);
        return out;
    });
}

// The page's view of a template (template_view.h): {status, items, pieces,
// hostRecordSize, recordSize, rows: [{number, type, piece, hostOffset, hostSize,
// slotString, recordOffset, recordSize}]}.
val describe_template(Bytes t, int limit) {
    return guarded([&] {
        TemplateView view = view_template(t, limit);
        val out = val::object();
        out.set("status", view.status);
        out.set("items", view.items);
        out.set("pieces", view.pieces);
        out.set("hostRecordSize", view.host_record_size);
        out.set("recordSize", view.record_size);
        val rows = val::array();
        for (const ItemRow &r : view.rows) {
            val row = val::object();
            row.set("number", r.number);
            row.set("type", r.type);
            row.set("piece", r.piece);
            row.set("hostOffset", r.host_offset);
            row.set("hostSize", r.host_size);
            row.set("slotString", r.slot_string);
            row.set("recordOffset", r.record_offset);
            row.set("recordSize", r.record_size);
            rows.call<void>("push", row);
        }
        out.set("rows", rows);
        return out;
    });
}

// ---- records ------------------------------------------------------------------------
// decode_file (record_view.h): {stream, records, damaged, lines, error}; kind is "auto",
// "single" or "stream"; the file a Uint8Array.
val decode(Bytes t, const val &file, const std::string &kind) {
    return guarded([&] {
        std::string bytes = bytes_from(file);
        Decoded d = decode_file(t, bytes, kind == "single" ? FileKind::Single : kind == "stream" ? FileKind::Stream : FileKind::Auto);
        val out = val::object();
        out.set("stream", d.stream);
        out.set("records", static_cast<double>(d.records));
        out.set("damaged", static_cast<double>(d.damaged));
        out.set("lines", text_of(d.lines));
        out.set("error", d.error);
        return out;
    });
}

val spans(Bytes t, Bytes record) { return guarded([&] { return val(item_spans(t, record)); }); }

// set_value (record_view.h): the new record as a Uint8Array, or an Error.
val set_item_value(Bytes t, Bytes record, int item_no, const std::string &text) {
    return guarded([&] {
        Edit edit = set_value(t, record, item_no, text);
        return edit.ok ? bytes_of(edit.record) : error_of(edit.message);
    });
}

// One record packed from a JSON array of values, as `tallow record pack --jsonl` packs a
// line.
val pack_json(Bytes t, const std::string &line) {
    return guarded([&] {
        cli::RecordCodec codec{std::string(t)};
        std::vector<cli::ItemType> types;
        for (std::size_t i = 0; i < codec.values(); ++i) types.push_back(codec.type_of(i));
        std::vector<std::string> texts = cli::json_row(line, types), values;
        for (std::size_t i = 0; i < texts.size(); ++i)
            values.push_back(cli::encode_value(types[i], texts[i], "item " + std::to_string(i + 1)));
        return bytes_of(codec.pack(values));
    });
}

// ---- fields -------------------------------------------------------------------------
// field_get (fields_view.h): {text: Uint8Array, error}.
val fields(Bytes input, Bytes delimiter, Bytes list) {
    return guarded([&] {
        FieldsOut r = field_get(input, delimiter, list);
        val out = val::object();
        out.set("text", bytes_of(r.text));
        out.set("error", r.error);
        return out;
    });
}

std::string version() { return TALLOW11_VERSION_STRING; }

}  // namespace
}  // namespace tallow::web

EMSCRIPTEN_BINDINGS(tallow11) {
    using namespace tallow::web;
    emscripten::function("version", &version);
    emscripten::function("field", &field);
    emscripten::function("countFields", &count_fields);
    emscripten::function("countDelimiters", &count_delimiters);
    emscripten::function("findDelimiter", &find_delimiter);
    emscripten::function("tellField", &tell_field);
    emscripten::function("findField", &find_field);
    emscripten::function("putField", &put_field);
    emscripten::function("insertField", &insert_field);
    emscripten::function("removeField", &remove_field);
    emscripten::function("replaceDelimiters", &replace_delimiters);
    emscripten::function("trim", &trim);
    emscripten::function("proper", &proper);
    emscripten::function("reverse", &reverse);
    emscripten::function("ljustify", &ljustify);
    emscripten::function("rjustify", &rjustify);
    emscripten::function("cjustify", &cjustify);
    emscripten::function("stripOut", &strip_out);
    emscripten::function("leaveOnly", &leave_only);
    emscripten::function("translate", &translate);
    emscripten::function("decodeEscapes", &decode_escapes);
    emscripten::function("templateQueries", &template_queries);
    emscripten::function("describeTemplate", &describe_template);
    emscripten::function("decode", &decode);
    emscripten::function("itemSpans", &spans);
    emscripten::function("setItem", &set_item_value);
    emscripten::function("packJson", &pack_json);
    emscripten::function("fieldGet", &fields);
}
