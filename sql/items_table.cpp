// ss_items(record, template): one row per item that the record holds, with its number
// `item`, its type text `type` and its `value` as ss_fetchitem gives it. The rows end where
// the record ends; a damaged record, or a fault in the template before the record ends,
// is an error.
#include <optional>
#include <string>

#include "sql/functions.h"
#include "sql/record_values.h"
#include "sql/table_function.h"
#include "tallow11/tallow11.hpp"

namespace tallow::sql {
namespace {

// The items are listed in one walk, through records of any length (a record string
// longer than the item functions read is listed too). A template with a fault after the
// items the record holds is an error once those rows are given.
class ItemRows : public RowSource {
public:
    ItemRows(std::string_view record, std::string_view tmpl) : template_(tmpl), values_(list_items(template_, record)) {}

    bool next() override {
        if (static_cast<std::size_t>(item_) >= values_.size()) {
            if (item_ >= template_.items() && !template_.valid())
                throw RecordError(TALLOW_BAD_TEMPLATE, template_.stop_reason());
            return false;  // the record ends before the next item
        }
        value_ = values_[static_cast<std::size_t>(item_)];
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
    Template template_;
    std::vector<Value> values_;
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
