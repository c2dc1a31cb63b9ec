// The record-string functions in SQL: the template queries ss_itemcount ... ss_itemtype,
// ss_fetchitem and ss_storeitem for one item, ss_unpack and ss_pack for a whole record as
// a JSON array, their strings in a code page when a third argument names one. A record
// result code, a wrong type for an item, a value out of range and a string the code page
// cannot convert are SQL errors naming the function and the reason.
#include "sql/functions.h"

#include <memory>
#include <optional>
#include <stdexcept>

#include "sql/record_values.h"
#include "sql/sql_api.h"
#include "sql/template_arg.h"
#include "tallow11/tallow11.hpp"
#include "text/code_page.h"

namespace tallow::sql {
namespace {

void ss_itemcount(sqlite3_context *ctx, int argc, sqlite3_value **argv) noexcept {
    guarded(ctx, argc, argv, [](sqlite3_context *c, sqlite3_value **a) {
        sqlite3_result_int(c, TemplateArg(c, a, 0)->items());
    });
}

void ss_piececount(sqlite3_context *ctx, int argc, sqlite3_value **argv) noexcept {
    guarded(ctx, argc, argv, [](sqlite3_context *c, sqlite3_value **a) {
        sqlite3_result_int(c, TemplateArg(c, a, 0)->pieces());
    });
}

void ss_pieceitemno(sqlite3_context *ctx, int argc, sqlite3_value **argv) noexcept {
    guarded(ctx, argc, argv, [](sqlite3_context *c, sqlite3_value **a) {
        sqlite3_result_int(c, TemplateArg(c, a, 0)->piece_item_no(arg_int(a[1], "piece_no")));
    });
}

void ss_piecesize(sqlite3_context *ctx, int argc, sqlite3_value **argv) noexcept {
    guarded(ctx, argc, argv, [](sqlite3_context *c, sqlite3_value **a) {
        sqlite3_result_int(c, TemplateArg(c, a, 0)->piece_size(arg_int(a[1], "piece_no")));
    });
}

void ss_itemtype(sqlite3_context *ctx, int argc, sqlite3_value **argv) noexcept {
    guarded(ctx, argc, argv, [](sqlite3_context *c, sqlite3_value **a) {
        result_bytes(c, TemplateArg(c, a, 0)->item_type(arg_int(a[1], "item_no")), false);
    });
}

// A faulty template (reading stopped early) as the error of an item it does not reach:
// the record functions' -1, with where and why reading stopped.
void refuse_faulty(const Template &tmpl, int n) {
    if (!tmpl.valid() && n > tmpl.items()) throw RecordError(TALLOW_BAD_TEMPLATE, tmpl.stop_reason());
}

// ss_fetchitem(record, template, n): the item's value; NULL when the record or the
// template holds no item n; an error for an item after a fault in the template.
void ss_fetchitem(sqlite3_context *ctx, int argc, sqlite3_value **argv) noexcept {
    guarded(ctx, argc, argv, [](sqlite3_context *c, sqlite3_value **a) {
        TemplateArg tmpl(c, a, 1);
        int n = arg_int(a[2], "item_no");
        try {
            result_value(c, get_item(*tmpl, arg_bytes(a[0]), n));
        } catch (const std::out_of_range &) {
            refuse_faulty(*tmpl, n);
            sqlite3_result_null(c);
        }
    });
}

// ss_storeitem(record, template, n, value): the record with item n set to `value`, as
// a BLOB. An empty record starts as the template's empty record. An item that the
// template or the record does not hold is an error, not a silently unchanged row.
void ss_storeitem(sqlite3_context *ctx, int argc, sqlite3_value **argv) noexcept {
    guarded(ctx, argc, argv, [](sqlite3_context *c, sqlite3_value **a) {
        TemplateArg tmpl(c, a, 1);
        int n = arg_int(a[2], "item_no");
        LayoutItem item{};
        try {
            item = tmpl->layout().item(n);
        } catch (const std::out_of_range &) {
            refuse_faulty(*tmpl, n);
            throw SqlError("the template has no item " + std::to_string(n));
        }
        Value value = value_from_sql(a[3], ValueType{item.type, item.fixed, item.width});
        std::string record(arg_bytes(a[0]));
        try {
            set_item(*tmpl, record, n, value);
        } catch (const std::out_of_range &) {
            throw SqlError("item " + std::to_string(n) + " lies beyond the end of the record");
        }
        result_bytes(c, record, true);
    });
}

// The code page named by argument `index`, kept as the argument's auxiliary data so that a
// constant name in a query over many rows opens iconv once. SqlError for a name iconv
// does not know.
class CodePageArg {
public:
    CodePageArg(sqlite3_context *ctx, sqlite3_value **argv, int index) {
        std::string_view name = arg_bytes(argv[index]);
        auto *cached = static_cast<text::CodePage *>(sqlite3_get_auxdata(ctx, index));
        if (cached != nullptr && cached->name() == name) {
            page_ = cached;
            return;
        }
        std::unique_ptr<text::CodePage> made;
        try {
            made = std::make_unique<text::CodePage>(name);
        } catch (const text::UnknownCodePage &e) {
            throw SqlError(e.what());
        }
        sqlite3_set_auxdata(ctx, index, made.release(), [](void *p) { delete static_cast<text::CodePage *>(p); });
        page_ = static_cast<text::CodePage *>(sqlite3_get_auxdata(ctx, index));
        if (page_ == nullptr) page_ = &local_.emplace(name);  // SQLite could not keep it
    }
    const text::CodePage &operator*() const noexcept { return *page_; }

private:
    std::optional<text::CodePage> local_;
    text::CodePage *page_ = nullptr;
};

// ss_unpack(record, template [, encoding]): the values of a whole record as a JSON array;
// with an encoding, its strings are read in that code page and given as UTF-8.
void ss_unpack(sqlite3_context *ctx, int argc, sqlite3_value **argv) noexcept {
    guarded(ctx, argc, argv, [argc](sqlite3_context *c, sqlite3_value **a) {
        TemplateArg tmpl(c, a, 1);
        std::string_view record = arg_bytes(a[0]);
        std::vector<Value> values = unpack(*tmpl, record);
        // the items the record does not reach are null, not the fresh host record's contents
        std::size_t reached = values.size();
        try {
            reached = list_items(*tmpl, record).size();
        } catch (const RecordError &) {
            // unpack read the record whole: every item it gives is reached
        }
        std::optional<CodePageArg> page;
        if (argc > 2) page.emplace(c, a, 2);
        nlohmann::json array = nlohmann::json::array();
        for (std::size_t i = 0; i < values.size(); ++i) {
            const Value &v = values[i];
            const auto *s = std::get_if<std::string>(&v);
            if (i >= reached) {
                array.push_back(nullptr);
            } else if (page && s != nullptr) {
                try {
                    array.push_back((**page).to_utf8(*s));
                } catch (const text::CodePageError &e) {
                    throw SqlError("value " + std::to_string(i + 1) + ": " + e.what());
                }
            } else {
                array.push_back(value_to_json(v));
            }
        }
        std::string text = array.dump();
        sqlite3_result_text(c, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        sqlite3_result_subtype(c, 'J');  // JSON, for SQLite's JSON functions
    });
}

// True when `text` begins, after white space, with '[': a JSON array, which no template
// does (a template holds no '[').
bool is_json_array(std::string_view text) noexcept {
    std::size_t at = text.find_first_not_of(" \t\r\n");
    return at != std::string_view::npos && text[at] == '[';
}

// ss_pack(template, json_array [, encoding]), also as ss_pack(json_array, template
// [, encoding]): the record string of a host record holding the values. With an encoding,
// JSON strings are written in that code page ({"hex": ...} values stay as their bytes).
void ss_pack(sqlite3_context *ctx, int argc, sqlite3_value **argv) noexcept {
    guarded(ctx, argc, argv, [argc](sqlite3_context *c, sqlite3_value **a) {
        int json_at = is_blob(a[0]) || !is_json_array(arg_bytes(a[0])) ? 1 : 0;
        TemplateArg tmpl(c, a, 1 - json_at);
        std::optional<CodePageArg> page;
        if (argc > 2) page.emplace(c, a, 2);
        nlohmann::json array = nlohmann::json::parse(arg_bytes(a[json_at]), nullptr, false);
        if (!array.is_array()) throw SqlError("the values must be a JSON array");
        std::vector<ValueType> types = host_record_values(*tmpl);
        if (array.size() != types.size())
            throw SqlError("the template takes " + std::to_string(types.size()) + " values, not " +
                           std::to_string(array.size()));
        std::vector<Value> values;
        values.reserve(types.size());
        for (std::size_t i = 0; i < types.size(); ++i) {
            try {
                values.push_back(value_from_json(array[i], types[i]));
                if (page && types[i].type == '$' && array[i].is_string())
                    values.back() = (**page).from_utf8(std::get<std::string>(values.back()));
            } catch (const SqlError &e) {
                throw SqlError("value " + std::to_string(i + 1) + ": " + e.what());
            } catch (const text::CodePageError &e) {
                throw SqlError("value " + std::to_string(i + 1) + ": " + e.what());
            }
        }
        result_bytes(c, pack(*tmpl, values), true);
    });
}

}  // namespace

const ScalarFunction record_functions[] = {
    {"ss_itemcount", 1, ss_itemcount},     {"ss_piececount", 1, ss_piececount},
    {"ss_pieceitemno", 2, ss_pieceitemno}, {"ss_piecesize", 2, ss_piecesize},
    {"ss_itemtype", 2, ss_itemtype},       {"ss_fetchitem", 3, ss_fetchitem},
    {"ss_storeitem", 4, ss_storeitem},     {"ss_unpack", 2, ss_unpack},
    {"ss_unpack", 3, ss_unpack},           {"ss_pack", 2, ss_pack},
    {"ss_pack", 3, ss_pack},               {nullptr, 0, nullptr},
};

}  // namespace tallow::sql
