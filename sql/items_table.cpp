// ss_items(record, template): one row per item that the record holds, with its number
// `item`, its type text `type` and its `value` as ss_fetchitem gives it. The rows end where
// the record ends; a damaged record is an error.
#include <optional>
#include <string>

#include "sql/functions.h"
#include "sql/record_values.h"
#include "sql/table_function.h"
#include "tallow11/tallow11.hpp"

namespace tallow::sql {
namespace {

class ItemRows : public RowSource {
public:
    ItemRows(std::string_view record, std::string_view tmpl) : record_(record), template_(tmpl) {}

    bool next() override {
        if (item_ >= template_.items()) return false;
        try {
            value_ = get_item(template_, record_, item_ + 1);
        } catch (const std::out_of_range &) {
            return false;  // the record ends before this item
        }
        ++item_;
        return true;
    }

    void column(sqlite3_context *ctx, int column) override {
        switch (column) {
        case 0: sqlite3_result_int(ctx, item_); break;
        case 1: result_bytes(ctx, template_.item_type(item_), false); break;
        default: result_value(ctx, *value_); break;
        }
    }

private:
    std::string record_;
    Template template_;
    int item_ = 0;
    std::optional<Value> value_;
};

std::unique_ptr<RowSource> item_rows(sqlite3_value **args) {
    return std::make_unique<ItemRows>(arg_bytes(args[0]), arg_bytes(args[1]));
}

const TableFunction items_table = {
    "ss_items", "CREATE TABLE x(item INTEGER, type TEXT, value, record HIDDEN, template HIDDEN)", 3, 2, item_rows};

}  // namespace

int register_items_table(sqlite3 *db) { return register_table_function(db, items_table); }

}  // namespace tallow::sql
