// The extension's scalar SQL functions, by family, for the entry point to register.
#pragma once

#include "sql/sql_api.h"

namespace tallow::sql {

struct ScalarFunction {
    const char *name;  // nullptr ends a table
    int args;
    void (*call)(sqlite3_context *, int, sqlite3_value **);
};

extern const ScalarFunction field_functions[];
extern const ScalarFunction text_functions[];
extern const ScalarFunction record_functions[];

// The table-valued functions ds_fields and ss_items; SQLITE_OK or an error code.
int register_fields_table(sqlite3 *db);
int register_items_table(sqlite3 *db);

}  // namespace tallow::sql
