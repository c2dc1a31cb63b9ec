// The set-returning functions: ds_fields(source, delimiter) gives one row (n, field) per
// field of `source`; ss_items(record, template) one row (item, type, value) per item that
// the record holds, its value as ss_fetchitem gives it. Rows are computed first, in C++,
// then handed to the server's tuple store in one go.
#include <string>
#include <utility>
#include <vector>

#include "sql/postgres/call.h"
#include "sql/postgres/item_values.h"
#include "sql/postgres/template_arg.h"
#include "tallow11/tallow11.hpp"

extern "C" {
#include "utils/tuplestore.h"
}

namespace tallow::pg {
namespace {

// The fields of `source` as (offset, length), walked from the left: each occurrence of
// the delimiter ends a field and the search goes on after it, so the fields are exactly
// those that field() numbers.
std::vector<std::pair<std::size_t, std::size_t>> field_spans(std::string_view source, std::string_view delimiter) {
    if (source.size() > 65535 || delimiter.size() > 65535) throw std::length_error("over 65535 bytes");
    std::vector<std::pair<std::size_t, std::size_t>> spans;
    std::size_t start = 0;
    for (;;) {
        std::string_view rest = source.substr(start);
        long at = delimiter.empty() ? 0 : find_delimiter(rest, delimiter, 1);
        if (at == 0) {
            spans.emplace_back(start, rest.size());
            return spans;
        }
        spans.emplace_back(start, static_cast<std::size_t>(at - 1));
        start += static_cast<std::size_t>(at - 1) + delimiter.size();
    }
}

template <bool Text>
Datum fields(FunctionCallInfo fcinfo) {
    return run(fcinfo, "ds_fields", [](FunctionCallInfo f) {
        std::string_view source = arg_bytes(f, 0);
        auto spans = field_spans(source, arg_bytes(f, 1));
        if (Text && GetDatabaseEncoding() != PG_UTF8 && pg_database_encoding_max_length() > 1)
            for (auto [offset, length] : spans)
                if (!valid_text(source.substr(offset, length)))
                    throw SqlError(kNotInRepertoire, "a field is not valid text in the database's encoding");
        pg_guard([&] {
            InitMaterializedSRF(f, 0);
            auto *rsinfo = reinterpret_cast<ReturnSetInfo *>(f->resultinfo);
            // One buffer serves every row: the tuple store copies each row's values.
            auto *field = static_cast<struct varlena *>(palloc(VARHDRSZ + source.size()));
            for (std::size_t i = 0; i < spans.size(); ++i) {
                SET_VARSIZE(field, VARHDRSZ + spans[i].second);
                memcpy(VARDATA(field), source.data() + spans[i].first, spans[i].second);
                Datum values[2] = {Int32GetDatum(static_cast<int32>(i + 1)), PointerGetDatum(field)};
                bool nulls[2] = {false, false};
                tuplestore_putvalues(rsinfo->setResult, rsinfo->setDesc, values, nulls);
            }
            pfree(field);
        });
        return Datum{0};
    });
}

struct ItemRow {
    int item;
    std::string type, value;
};

}  // namespace
}  // namespace tallow::pg

using namespace tallow::pg;

TALLOW_PG_FUNCTION(tallow_ds_fields) { return fields<false>(fcinfo); }
TALLOW_PG_FUNCTION(tallow_ds_fields_text) { return fields<true>(fcinfo); }

// The rows end where the record ends (a record string of any length is listed); a damaged
// record, or a fault in the template before the record ends, is an error.
TALLOW_PG_FUNCTION(tallow_ss_items) {
    return run(fcinfo, "ss_items", [](FunctionCallInfo f) {
        const tallow::Template &tmpl = template_arg(f, 1);
        std::string_view record = arg_bytes(f, 0);
        std::vector<ItemRow> rows;
        // listed in one walk, through a record string of any length
        std::vector<tallow::Value> items = tallow::list_items(tmpl, record);
        for (std::size_t k = 0; k < items.size(); ++k) {
            int n = static_cast<int>(k + 1);
            NumberText buffer;
            rows.push_back({n, tmpl.item_type(n), std::string(item_text(items[k], n, buffer))});
        }
        if (static_cast<int>(items.size()) >= tmpl.items()) refuse_faulty(tmpl, tmpl.items() + 1);
        pg_guard([&] {
            InitMaterializedSRF(f, 0);
            auto *rsinfo = reinterpret_cast<ReturnSetInfo *>(f->resultinfo);
            for (const ItemRow &row : rows) {
                Datum values[3] = {Int32GetDatum(row.item),
                                   PointerGetDatum(cstring_to_text_with_len(row.type.data(), static_cast<int>(row.type.size()))),
                                   PointerGetDatum(cstring_to_text_with_len(row.value.data(), static_cast<int>(row.value.size())))};
                bool nulls[3] = {false, false, false};
                tuplestore_putvalues(rsinfo->setResult, rsinfo->setDesc, values, nulls);
            }
        });
        return Datum{0};
    });
}
