// The delimited-field functions: ds_getfield, ds_putfield, ... each named after its export
// and taking its arguments in the export's order, over bytea (bytes) and over text. A
// delimiter that is valid text never matches inside a character of UTF-8 or of a
// single-byte encoding, so the fields of text are text; in the database encodings where it
// could (the other multibyte ones), a text result is checked. ds_finddlm and ds_tellfield
// on text count characters where the text rules say so.
#include "sql/postgres/call.h"
#include "sql/postgres/text_rules.h"
#include "tallow11/tallow11.hpp"

namespace tallow::pg {
namespace {

// True when a delimiter could match inside a character of the database's encoding: a
// multibyte encoding other than UTF-8. A backend serves one database, so this is asked
// once.
bool fields_need_check() noexcept {
    static const bool need = GetDatabaseEncoding() != PG_UTF8 && pg_database_encoding_max_length() > 1;
    return need;
}

// A field function's result for a source of type text (Text) or bytea.
template <bool Text>
Datum string_result(std::string_view bytes) {
    if (Text && fields_need_check()) return text_result(bytes);
    return varlena_result(bytes);
}

template <bool Text>
Datum getfield(FunctionCallInfo fcinfo) {
    return run(fcinfo, "ds_getfield", [](FunctionCallInfo f) {
        return string_result<Text>(field(arg_bytes(f, 0), arg_bytes(f, 1), arg_int32(f, 2)));
    });
}

template <bool Text>
Datum putfield(FunctionCallInfo fcinfo) {
    return run(fcinfo, "ds_putfield", [](FunctionCallInfo f) {
        return string_result<Text>(put_field(arg_bytes(f, 0), arg_bytes(f, 1), arg_int32(f, 2), arg_bytes(f, 3)));
    });
}

template <bool Text>
Datum insertfield(FunctionCallInfo fcinfo) {
    return run(fcinfo, "ds_insertfield", [](FunctionCallInfo f) {
        return string_result<Text>(insert_field(arg_bytes(f, 0), arg_bytes(f, 1), arg_int32(f, 2), arg_bytes(f, 3)));
    });
}

template <bool Text>
Datum removefield(FunctionCallInfo fcinfo) {
    return run(fcinfo, "ds_removefield", [](FunctionCallInfo f) {
        return string_result<Text>(remove_field(arg_bytes(f, 0), arg_bytes(f, 1), arg_int32(f, 2)));
    });
}

template <bool Text>
Datum replacedlms(FunctionCallInfo fcinfo) {
    return run(fcinfo, "ds_replacedlms", [](FunctionCallInfo f) {
        return string_result<Text>(replace_delimiters(arg_bytes(f, 0), arg_bytes(f, 1), arg_bytes(f, 2)));
    });
}

}  // namespace
}  // namespace tallow::pg

using namespace tallow::pg;

TALLOW_PG_FUNCTION(tallow_ds_getfield) { return getfield<false>(fcinfo); }
TALLOW_PG_FUNCTION(tallow_ds_getfield_text) { return getfield<true>(fcinfo); }
TALLOW_PG_FUNCTION(tallow_ds_putfield) { return putfield<false>(fcinfo); }
TALLOW_PG_FUNCTION(tallow_ds_putfield_text) { return putfield<true>(fcinfo); }
TALLOW_PG_FUNCTION(tallow_ds_insertfield) { return insertfield<false>(fcinfo); }
TALLOW_PG_FUNCTION(tallow_ds_insertfield_text) { return insertfield<true>(fcinfo); }
TALLOW_PG_FUNCTION(tallow_ds_removefield) { return removefield<false>(fcinfo); }
TALLOW_PG_FUNCTION(tallow_ds_removefield_text) { return removefield<true>(fcinfo); }
TALLOW_PG_FUNCTION(tallow_ds_replacedlms) { return replacedlms<false>(fcinfo); }
TALLOW_PG_FUNCTION(tallow_ds_replacedlms_text) { return replacedlms<true>(fcinfo); }

// Counts and searches: the same on text and bytea.
TALLOW_PG_FUNCTION(tallow_ds_countfields) {
    return run(fcinfo, "ds_countfields", [](FunctionCallInfo f) {
        return Int32GetDatum(tallow::count_fields(arg_bytes(f, 0), arg_bytes(f, 1)));
    });
}

TALLOW_PG_FUNCTION(tallow_ds_countdlms) {
    return run(fcinfo, "ds_countdlms", [](FunctionCallInfo f) {
        return Int32GetDatum(tallow::count_delimiters(arg_bytes(f, 0), arg_bytes(f, 1)));
    });
}

TALLOW_PG_FUNCTION(tallow_ds_findfield) {
    return run(fcinfo, "ds_findfield", [](FunctionCallInfo f) {
        return Int32GetDatum(tallow::find_field(arg_bytes(f, 0), arg_bytes(f, 1), arg_int32(f, 2), arg_bytes(f, 3),
                                                arg_int32(f, 4)));
    });
}

// Positions: bytes for bytea, by the text rules for text.
TALLOW_PG_FUNCTION(tallow_ds_finddlm) {
    return run(fcinfo, "ds_finddlm", [](FunctionCallInfo f) {
        return Int32GetDatum(static_cast<int32>(tallow::find_delimiter(arg_bytes(f, 0), arg_bytes(f, 1), arg_int32(f, 2))));
    });
}

TALLOW_PG_FUNCTION(tallow_ds_finddlm_text) {
    return run(fcinfo, "ds_finddlm", [](FunctionCallInfo f) {
        return Int32GetDatum(static_cast<int32>(text_rules::find_delimiter(arg_bytes(f, 0), arg_bytes(f, 1), arg_int32(f, 2))));
    });
}

TALLOW_PG_FUNCTION(tallow_ds_tellfield) {
    return run(fcinfo, "ds_tellfield", [](FunctionCallInfo f) {
        return Int32GetDatum(tallow::tell_field(arg_bytes(f, 0), arg_bytes(f, 1), arg_int32(f, 2)));
    });
}

TALLOW_PG_FUNCTION(tallow_ds_tellfield_text) {
    return run(fcinfo, "ds_tellfield", [](FunctionCallInfo f) {
        return Int32GetDatum(text_rules::tell_field(arg_bytes(f, 0), arg_bytes(f, 1), arg_int32(f, 2)));
    });
}
