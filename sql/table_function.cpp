// SQLite's virtual-table protocol for the extension's table-valued functions.
#include "sql/table_function.h"

#include <cstring>
#include <new>
#include <vector>

namespace tallow::sql {
namespace {

// Adapts a TableFunction description to SQLite's virtual-table callbacks. Registration hands the
// description to x_connect, which stores it in a Table, and the other callbacks reach it from
// there. For a query, x_best_index maps the hidden columns to argument positions, x_filter builds
// a RowSource from those arguments and steps to its first row, and x_next, x_eof and x_column then
// walk the rows. Exceptions from the row source are caught in the callbacks and become SQLite
// errors, since they must not unwind through SQLite's C code.
struct Table {
    sqlite3_vtab base{};  // first: SQLite sees only this
    const TableFunction *function = nullptr;
};

// The argument values of one call, copied, for the hidden columns that show them.
struct Arguments {
    // Owned copies in argument order, freed by clear(); copying the struct is disabled because two
    // owners would free the same values twice.
    std::vector<sqlite3_value *> values;
    Arguments() = default;
    Arguments(const Arguments &) = delete;
    Arguments &operator=(const Arguments &) = delete;
    ~Arguments() { clear(); }
    void clear() noexcept {
        for (sqlite3_value *v : values) sqlite3_value_free(v);
        values.clear();
    }
    // False when memory runs out (nothing is kept then).
    bool keep(int argc, sqlite3_value **argv) {
        clear();
        for (int i = 0; i < argc; ++i) {
            sqlite3_value *copy = sqlite3_value_dup(argv[i]);
            if (copy == nullptr) {
                clear();
                return false;
            }
            values.push_back(copy);
        }
        return true;
    }
};

// One scan's state. It starts at eof with no row source, and x_filter may run on it repeatedly, as
// when the function is the inner side of a join.
struct Cursor {
    sqlite3_vtab_cursor base{};  // first: SQLite sees only this
    std::unique_ptr<RowSource> rows;
    Arguments arguments;
    sqlite3_int64 rowid = 0;
    bool eof = true;
};

const TableFunction &function_of(sqlite3_vtab *vtab) { return *reinterpret_cast<Table *>(vtab)->function; }

// Sets the table's error message; SQLite frees it.
void set_error(sqlite3_vtab *vtab, const std::string &message) {
    // Frees an earlier message before replacing it. The text goes through "%s" so that a percent
    // sign in it is not read as a format.
    sqlite3_free(vtab->zErrMsg);
    vtab->zErrMsg = sqlite3_mprintf("%s", message.c_str());
}

int x_connect(sqlite3 *db, void *aux, int, const char *const *, sqlite3_vtab **out, char **) {
    const auto *function = static_cast<const TableFunction *>(aux);
    // The schema is declared before the Table is allocated, so a failure here leaves nothing to
    // free.
    int rc = sqlite3_declare_vtab(db, function->schema);
    if (rc != SQLITE_OK) return rc;
    auto *table = new (std::nothrow) Table;
    if (table == nullptr) return SQLITE_NOMEM;
    table->function = function;
    *out = &table->base;
    sqlite3_vtab_config(db, SQLITE_VTAB_INNOCUOUS);
    return SQLITE_OK;
}

int x_disconnect(sqlite3_vtab *vtab) {
    delete reinterpret_cast<Table *>(vtab);
    return SQLITE_OK;
}

// Every argument must be given by equality (the function's call syntax does that); they
// are handed to x_filter in argument order.
int x_best_index(sqlite3_vtab *vtab, sqlite3_index_info *info) {
    const TableFunction &function = function_of(vtab);
    std::vector<int> constraint_of(static_cast<std::size_t>(function.arguments), -1);
    for (int i = 0; i < info->nConstraint; ++i) {
        const auto &c = info->aConstraint[i];
        // Hidden columns follow the visible ones: with 3 visible columns and 2 arguments, column 4
        // is argument 1. A visible column or the rowid (-1) gives a negative number and is
        // skipped.
        int argument = c.iColumn - function.visible_columns;
        if (argument < 0 || argument >= function.arguments) continue;
        if (c.op != SQLITE_INDEX_CONSTRAINT_EQ) continue;
        if (!c.usable) return SQLITE_CONSTRAINT;  // try another plan that can give it
        // When an argument is constrained twice, the later constraint wins. The earlier one is not
        // marked as used, so SQLite tests it itself against the hidden column's value.
        constraint_of[static_cast<std::size_t>(argument)] = i;
    }
    for (int argument = 0; argument < function.arguments; ++argument) {
        int i = constraint_of[static_cast<std::size_t>(argument)];
        if (i < 0) {
            set_error(vtab, std::string(function.name) + ": takes " + std::to_string(function.arguments) + " arguments");
            return SQLITE_ERROR;
        }
        // argvIndex counts from 1, as 0 means the value is not passed. SQLite may omit its own
        // equality check because x_column gives back the very argument for that column.
        info->aConstraintUsage[i].argvIndex = argument + 1;
        info->aConstraintUsage[i].omit = 1;
    }
    info->estimatedCost = 10;
    info->estimatedRows = 10;
    return SQLITE_OK;
}

int x_open(sqlite3_vtab *, sqlite3_vtab_cursor **out) {
    auto *cursor = new (std::nothrow) Cursor;
    if (cursor == nullptr) return SQLITE_NOMEM;
    *out = &cursor->base;
    return SQLITE_OK;
}

int x_close(sqlite3_vtab_cursor *cur) {
    delete reinterpret_cast<Cursor *>(cur);
    return SQLITE_OK;
}

// Makes the rows for the arguments and moves to the first; NULL among the arguments
// gives no rows.
int x_filter(sqlite3_vtab_cursor *cur, int, const char *, int argc, sqlite3_value **argv) {
    auto *cursor = reinterpret_cast<Cursor *>(cur);
    const TableFunction &function = function_of(cur->pVtab);
    // Drops the previous scan's state before anything can fail or return early, so a NULL argument
    // or an error leaves the cursor at eof with no old rows.
    cursor->rows.reset();
    cursor->eof = true;
    cursor->rowid = 0;
    if (any_null(argc, argv)) return SQLITE_OK;
    try {
        if (!cursor->arguments.keep(argc, argv)) return SQLITE_NOMEM;
        cursor->rows = function.rows(argv);
        // A new row source stands before its first row, so one step is needed here; a source with
        // no rows ends the scan at once.
        cursor->eof = !cursor->rows->next();
        cursor->rowid = 1;
    } catch (...) {
        set_error(cur->pVtab, std::string(function.name) + ": " + current_exception_reason());
        return SQLITE_ERROR;
    }
    return SQLITE_OK;
}

int x_next(sqlite3_vtab_cursor *cur) {
    auto *cursor = reinterpret_cast<Cursor *>(cur);
    try {
        // SQLite calls this only while x_eof gives 0, so x_filter has already set the row source.
        cursor->eof = !cursor->rows->next();
        ++cursor->rowid;
    } catch (...) {
        set_error(cur->pVtab, std::string(function_of(cur->pVtab).name) + ": " + current_exception_reason());
        return SQLITE_ERROR;
    }
    return SQLITE_OK;
}

int x_eof(sqlite3_vtab_cursor *cur) { return reinterpret_cast<Cursor *>(cur)->eof ? 1 : 0; }

int x_column(sqlite3_vtab_cursor *cur, sqlite3_context *ctx, int column) {
    auto *cursor = reinterpret_cast<Cursor *>(cur);
    if (column >= function_of(cur->pVtab).visible_columns) {  // a hidden column: the argument itself
        auto argument = static_cast<std::size_t>(column - function_of(cur->pVtab).visible_columns);
        if (argument < cursor->arguments.values.size()) sqlite3_result_value(ctx, cursor->arguments.values[argument]);
        else sqlite3_result_null(ctx);
        return SQLITE_OK;
    }
    try {
        cursor->rows->column(ctx, column);
    } catch (...) {
        std::string message = current_exception_reason();
        sqlite3_result_error(ctx, message.c_str(), static_cast<int>(message.size()));
    }
    return SQLITE_OK;
}

int x_rowid(sqlite3_vtab_cursor *cur, sqlite3_int64 *rowid) {
    *rowid = reinterpret_cast<Cursor *>(cur)->rowid;
    return SQLITE_OK;
}

sqlite3_module make_module() {
    sqlite3_module m;
    // Zeroing leaves each callback not assigned below null, which tells SQLite that the optional
    // feature is absent.
    std::memset(&m, 0, sizeof m);
    m.iVersion = 0;
    m.xCreate = nullptr;  // eponymous only: no CREATE VIRTUAL TABLE
    m.xConnect = x_connect;
    m.xBestIndex = x_best_index;
    m.xDisconnect = x_disconnect;
    m.xOpen = x_open;
    m.xClose = x_close;
    m.xFilter = x_filter;
    m.xNext = x_next;
    m.xEof = x_eof;
    m.xColumn = x_column;
    m.xRowid = x_rowid;
    return m;
}

const sqlite3_module table_module = make_module();

}  // namespace

int register_table_function(sqlite3 *db, const TableFunction &function) {
    // SQLite keeps both pointers without copying what they point to, so `function` must outlive
    // the connection. The const_cast only suits the void pointer parameter: x_connect reads it
    // back as const.
    return sqlite3_create_module(db, function.name, &table_module, const_cast<TableFunction *>(&function));
}

}  // namespace tallow::sql
