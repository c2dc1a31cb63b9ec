// The entry point of the SQLite extension libtallow11_sqlite.so: registers the scalar
// and table-valued functions on the connection that loads it. SQLite finds the entry
// point by the file's name (sqlite3_tallowsqlite_init) or by its generic name.
#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT1

#include "sql/functions.h"

namespace tallow::sql {
namespace {

// Every function is pure: the same arguments always give the same result, and none has
// side effects, so all are safe in views, triggers and indexes.
constexpr int kFlags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS
#ifdef SQLITE_RESULT_SUBTYPE
                       | SQLITE_RESULT_SUBTYPE
#endif
    ;

int register_functions(sqlite3 *db, const ScalarFunction *table) {
    for (const ScalarFunction *f = table; f->name != nullptr; ++f) {
        int rc = sqlite3_create_function_v2(db, f->name, f->args, kFlags, const_cast<char *>(f->name), f->call,
                                            nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) return rc;
    }
    return SQLITE_OK;
}

int init(sqlite3 *db, char **error, const sqlite3_api_routines *api) {
    SQLITE_EXTENSION_INIT2(api);
    int rc = SQLITE_OK;
    for (const ScalarFunction *table : {field_functions, text_functions, record_functions})
        if (rc == SQLITE_OK) rc = register_functions(db, table);
    if (rc == SQLITE_OK) rc = register_fields_table(db);
    if (rc == SQLITE_OK) rc = register_items_table(db);
    if (rc != SQLITE_OK && error != nullptr) *error = sqlite3_mprintf("tallow11: cannot register the SQL functions");
    return rc;
}

}  // namespace
}  // namespace tallow::sql

extern "C" __attribute__((visibility("default"))) int sqlite3_tallowsqlite_init(sqlite3 *db, char **error,
                                                                               const sqlite3_api_routines *api) {
    return tallow::sql::init(db, error, api);
}

extern "C" __attribute__((visibility("default"))) int sqlite3_extension_init(sqlite3 *db, char **error,
                                                                            const sqlite3_api_routines *api) {
    return tallow::sql::init(db, error, api);
}
