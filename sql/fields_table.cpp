// ds_fields(source, delimiter): one row per field of `source`, with its number `n` and
// its text `field` (TEXT or BLOB as `source` is stored).
#include <string>

#include "sql/functions.h"
#include "sql/table_function.h"
#include "tallow11/tallow11.hpp"

namespace tallow::sql {
namespace {

// Walks the fields from the left: each occurrence of the delimiter ends a field and the
// search goes on after it, so the fields are exactly those that field() numbers.
class FieldRows : public RowSource {
public:
    FieldRows(std::string_view source, std::string_view delimiter, bool blob)
        : source_(source), delimiter_(delimiter), blob_(blob) {
        if (source_.size() > 65535 || delimiter_.size() > 65535) throw std::length_error("over 65535 bytes");
        rest_ = source_;
    }

    bool next() override {
        if (done_) return false;
        ++n_;
        long at = delimiter_.empty() ? 0 : find_delimiter(rest_, delimiter_, 1);
        if (at == 0) {
            current_ = rest_;
            done_ = true;
        } else {
            current_ = rest_.substr(0, static_cast<std::size_t>(at - 1));
            rest_.remove_prefix(static_cast<std::size_t>(at - 1) + delimiter_.size());
        }
        return true;
    }

    void column(sqlite3_context *ctx, int column) override {
        if (column == 0)
            sqlite3_result_int(ctx, n_);
        else
            result_bytes(ctx, current_, blob_);
    }

private:
    std::string source_, delimiter_;  // copies: the arguments may not outlive x_filter
    std::string_view rest_, current_;
    bool blob_;
    bool done_ = false;
    int n_ = 0;
};

std::unique_ptr<RowSource> field_rows(sqlite3_value **args) {
    return std::make_unique<FieldRows>(arg_bytes(args[0]), arg_bytes(args[1]), is_blob(args[0]));
}

const TableFunction fields_table = {
    "ds_fields", "CREATE TABLE x(n INTEGER, field, source HIDDEN, delimiter HIDDEN)", 2, 2, field_rows};

}  // namespace

int register_fields_table(sqlite3 *db) { return register_table_function(db, fields_table); }

}  // namespace tallow::sql
