// The record-string functions: the template queries ss_itemcount ... ss_itemtype,
// ss_fetchitem and ss_storeitem for one item, ss_unpack and ss_pack for a whole record as
// a jsonb array. Record strings are bytea; a template is text or bytea. A record result
// code, a wrong type for an item and a value out of range are errors naming the function
// and the reason.
#include <optional>
#include <stdexcept>

#include "sql/postgres/call.h"
#include "sql/postgres/item_values.h"
#include "sql/postgres/template_arg.h"
#include "tallow11/tallow11.hpp"

namespace tallow::pg {
namespace {

// ss_storeitem(record, template, n, value): the record with item n set to `value`. An
// empty record starts as the template's empty record. An item that the template or the
// record does not hold is an error, not a silently unchanged row.
Datum store_item(FunctionCallInfo f, SqlInput (*read_value)(FunctionCallInfo)) {
    const Template &tmpl = template_arg(f, 1);
    int n = arg_int32(f, 2);
    Value value = value_from_sql(read_value(f), item_value_type(tmpl, n));
    std::string record(arg_bytes(f, 0));
    try {
        set_item(tmpl, record, n, value);
    } catch (const std::out_of_range &) {
        throw SqlError(kInvalidParameter, "item " + std::to_string(n) + " lies beyond the end of the record");
    }
    return varlena_result(record);
}

SqlInput int4_value(FunctionCallInfo f) { return {SqlInput::Integer, "integer", arg_int32(f, 3), 0, {}}; }
SqlInput int8_value(FunctionCallInfo f) { return {SqlInput::Integer, "bigint", arg_int64(f, 3), 0, {}}; }
SqlInput float8_value(FunctionCallInfo f) { return {SqlInput::Real, "double precision", 0, arg_float8(f, 3), {}}; }
SqlInput text_value(FunctionCallInfo f) { return {SqlInput::Text, "text", 0, 0, arg_bytes(f, 3)}; }
SqlInput bytea_value(FunctionCallInfo f) { return {SqlInput::Bytes, "bytea", 0, 0, arg_bytes(f, 3)}; }
SqlInput numeric_value(FunctionCallInfo f) {
    const char *text = nullptr;
    Datum number = f->args[3].value;
    pg_guard([&] { text = DatumGetCString(DirectFunctionCall1(numeric_out, number)); });
    return {SqlInput::Decimal, "numeric", 0, 0, text};
}

// The elements of a jsonb array, as the server reads them; SqlError (22P02) for any other
// JSON value.
std::vector<JsonInput> json_elements(FunctionCallInfo f, int n) {
    Jsonb *json = nullptr;
    Datum arg = f->args[n].value;
    pg_guard([&] { json = DatumGetJsonbP(arg); });
    if (!JB_ROOT_IS_ARRAY(json) || JB_ROOT_IS_SCALAR(json)) throw SqlError(kBadText, "the values must be a JSON array");
    std::vector<JsonInput> elements(JsonContainerSize(&json->root), JsonInput{JsonInput::Other, "", {}});
    pg_guard([&] {
        for (std::size_t i = 0; i < elements.size(); ++i) {
            JsonbValue *v = getIthJsonbValueFromContainer(&json->root, static_cast<uint32>(i));
            JsonInput &e = elements[i];
            switch (v->type) {
            case jbvNull: e = {JsonInput::Null, "null", {}}; break;
            case jbvBool: e = {JsonInput::Boolean, "boolean", {}}; break;
            case jbvString: e = {JsonInput::String, "string", {v->val.string.val, static_cast<std::size_t>(v->val.string.len)}}; break;
            case jbvNumeric: {
                const char *text = DatumGetCString(DirectFunctionCall1(numeric_out, NumericGetDatum(v->val.numeric)));
                e = {JsonInput::Number, "number", text};
                break;
            }
            default: {
                JsonbContainer *inner = v->val.binary.data;
                bool object = v->type == jbvBinary && JsonContainerIsObject(inner);
                e = {JsonInput::Other, object ? "object" : "array", {}};
                JsonbValue hex;
                if (object && JsonContainerSize(inner) == 1 && getKeyJsonValueFromContainer(inner, "hex", 3, &hex) != nullptr &&
                    hex.type == jbvString)
                    e = {JsonInput::Hex, "object", {hex.val.string.val, static_cast<std::size_t>(hex.val.string.len)}};
                break;
            }
            }
        }
    });
    return elements;
}

}  // namespace
}  // namespace tallow::pg

using namespace tallow::pg;
using tallow::Template;
using tallow::Value;

TALLOW_PG_FUNCTION(tallow_ss_itemcount) {
    return run(fcinfo, "ss_itemcount", [](FunctionCallInfo f) { return Int32GetDatum(template_arg(f, 0).items()); });
}

TALLOW_PG_FUNCTION(tallow_ss_piececount) {
    return run(fcinfo, "ss_piececount", [](FunctionCallInfo f) { return Int32GetDatum(template_arg(f, 0).pieces()); });
}

TALLOW_PG_FUNCTION(tallow_ss_pieceitemno) {
    return run(fcinfo, "ss_pieceitemno", [](FunctionCallInfo f) {
        return Int32GetDatum(template_arg(f, 0).piece_item_no(arg_int32(f, 1)));
    });
}

TALLOW_PG_FUNCTION(tallow_ss_piecesize) {
    return run(fcinfo, "ss_piecesize", [](FunctionCallInfo f) {
        return Int32GetDatum(template_arg(f, 0).piece_size(arg_int32(f, 1)));
    });
}

TALLOW_PG_FUNCTION(tallow_ss_itemtype) {
    return run(fcinfo, "ss_itemtype", [](FunctionCallInfo f) {
        return varlena_result(template_arg(f, 0).item_type(arg_int32(f, 1)));
    });
}

// ss_fetchitem(record, template, n): the item's value as text; NULL when the record or
// the template holds no item n.
TALLOW_PG_FUNCTION(tallow_ss_fetchitem) {
    return run(fcinfo, "ss_fetchitem", [](FunctionCallInfo f) {
        const Template &tmpl = template_arg(f, 1);
        int n = arg_int32(f, 2);
        std::optional<Value> value;
        try {
            value.emplace(get_item(tmpl, arg_bytes(f, 0), n));
        } catch (const std::out_of_range &) {
            refuse_faulty(tmpl, n);
            f->isnull = true;
            return Datum{0};
        }
        NumberText buffer;
        return varlena_result(item_text(*value, n, buffer));
    });
}

TALLOW_PG_FUNCTION(tallow_ss_storeitem_int4) {
    return run(fcinfo, "ss_storeitem", [](FunctionCallInfo f) { return store_item(f, int4_value); });
}
TALLOW_PG_FUNCTION(tallow_ss_storeitem_int8) {
    return run(fcinfo, "ss_storeitem", [](FunctionCallInfo f) { return store_item(f, int8_value); });
}
TALLOW_PG_FUNCTION(tallow_ss_storeitem_float8) {
    return run(fcinfo, "ss_storeitem", [](FunctionCallInfo f) { return store_item(f, float8_value); });
}
TALLOW_PG_FUNCTION(tallow_ss_storeitem_numeric) {
    return run(fcinfo, "ss_storeitem", [](FunctionCallInfo f) { return store_item(f, numeric_value); });
}
TALLOW_PG_FUNCTION(tallow_ss_storeitem_text) {
    return run(fcinfo, "ss_storeitem", [](FunctionCallInfo f) { return store_item(f, text_value); });
}
TALLOW_PG_FUNCTION(tallow_ss_storeitem_bytea) {
    return run(fcinfo, "ss_storeitem", [](FunctionCallInfo f) { return store_item(f, bytea_value); });
}

// ss_unpack(record, template): the values of a whole record as a jsonb array.
TALLOW_PG_FUNCTION(tallow_ss_unpack) {
    return run(fcinfo, "ss_unpack", [](FunctionCallInfo f) {
        const Template &tmpl = template_arg(f, 1);
        std::string_view record = arg_bytes(f, 0);
        std::vector<Value> values = unpack(tmpl, record);
        // the items the record does not reach are null, not the fresh host record's contents
        std::size_t reached = values.size();
        try {
            reached = list_items(tmpl, record).size();
        } catch (const tallow::RecordError &) {
            // unpack read the record whole: every item it gives is reached
        }
        std::string json = "[";
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (json.size() > 1) json += ", ";
            if (i < reached) append_json(json, values[i], valid_text);
            else json += "null";
        }
        json += "]";
        Datum result{0};
        pg_guard([&] { result = DirectFunctionCall1(jsonb_in, CStringGetDatum(json.c_str())); });
        return result;
    });
}

// ss_pack(template, values): the record string of a host record holding the values of a
// jsonb array, one per item.
TALLOW_PG_FUNCTION(tallow_ss_pack) {
    return run(fcinfo, "ss_pack", [](FunctionCallInfo f) {
        const Template &tmpl = template_arg(f, 0);
        std::vector<JsonInput> elements = json_elements(f, 1);
        std::vector<ValueType> types = host_record_values(tmpl);
        if (elements.size() != types.size())
            throw SqlError(kInvalidParameter, "the template takes " + std::to_string(types.size()) + " values, not " +
                                                  std::to_string(elements.size()));
        std::vector<Value> values;
        values.reserve(types.size());
        for (std::size_t i = 0; i < types.size(); ++i) {
            try {
                values.push_back(value_from_json(elements[i], types[i]));
            } catch (const SqlError &e) {
                throw SqlError(e.sqlstate(), "value " + std::to_string(i + 1) + ": " + e.what());
            }
        }
        return varlena_result(pack(tmpl, values));
    });
}
