// The frame of an eponymous table-valued function: a virtual table whose hidden columns
// are the function's arguments, and whose rows a cursor makes from them. ds_fields and
// ss_items each give the columns, the arguments and a row source; this frame does the
// rest of SQLite's virtual-table protocol.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "sql/sql_api.h"

namespace tallow::sql {

// The rows of one call: made from the arguments, then read one at a time.
class RowSource {
public:
    virtual ~RowSource() = default;
    // Moves to the next row; false when there is none.
    virtual bool next() = 0;
    // Gives column `column` (0-based, among the visible columns) of the current row.
    virtual void column(sqlite3_context *ctx, int column) = 0;
};

struct TableFunction {
    const char *name;
    const char *schema;   // CREATE TABLE x(...) with the visible columns, then the HIDDEN arguments
    int visible_columns;  // the arguments follow them
    int arguments;
    // The rows for these argument values (all present and not NULL); may throw.
    std::unique_ptr<RowSource> (*rows)(sqlite3_value **args);
};

// Registers `function` as an eponymous-only module on `db`.
int register_table_function(sqlite3 *db, const TableFunction &function);

}  // namespace tallow::sql
