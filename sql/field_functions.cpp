// The delimited-field functions in SQL: ds_getfield, ds_putfield, ... each named after its
// export and taking its arguments in the export's order. TEXT in gives TEXT out and BLOB
// in gives BLOB out, as the source argument is stored (a TEXT result that would not be
// valid UTF-8 is a BLOB). Fields are the same either way; positions count characters in
// TEXT (ds_finddlm, ds_tellfield, by tallow::utf8) and bytes in a BLOB.
#include "sql/functions.h"

#include "sql/sql_api.h"
#include "tallow11/tallow11.hpp"

namespace tallow::sql {
namespace {

// SQLite calls these functions from C, and an exception leaving a noexcept function ends the
// process, so each body runs as a lambda inside guarded(). The lambdas capture nothing and keep no
// state, as the SQLITE_DETERMINISTIC flag set at registration requires.
void ds_getfield(sqlite3_context *ctx, int argc, sqlite3_value **argv) noexcept {
    guarded(ctx, argc, argv, [](sqlite3_context *c, sqlite3_value **a) {
        std::string_view source = arg_bytes(a[0]), delimiter = arg_bytes(a[1]);
        // The kind of the result follows the source alone: a BLOB delimiter with a TEXT source
        // still asks for TEXT.
        result_bytes(c, field(source, delimiter, arg_int(a[2], "field_no")), is_blob(a[0]));
    });
}

void ds_putfield(sqlite3_context *ctx, int argc, sqlite3_value **argv) noexcept {
    guarded(ctx, argc, argv, [](sqlite3_context *c, sqlite3_value **a) {
        // Read in a statement of its own so that the number comes before the strings: C++ leaves
        // the order of evaluation among the arguments of one call open.
        int n = arg_int(a[2], "field_no");
        result_bytes(c, put_field(arg_bytes(a[0]), arg_bytes(a[1]), n, arg_bytes(a[3])), is_blob(a[0]));
    });
}

void ds_insertfield(sqlite3_context *ctx, int argc, sqlite3_value **argv) noexcept {
    guarded(ctx, argc, argv, [](sqlite3_context *c, sqlite3_value **a) {
        int n = arg_int(a[2], "field_no");
        result_bytes(c, insert_field(arg_bytes(a[0]), arg_bytes(a[1]), n, arg_bytes(a[3])), is_blob(a[0]));
    });
}

void ds_removefield(sqlite3_context *ctx, int argc, sqlite3_value **argv) noexcept {
    guarded(ctx, argc, argv, [](sqlite3_context *c, sqlite3_value **a) {
        int n = arg_int(a[2], "field_no");
        result_bytes(c, remove_field(arg_bytes(a[0]), arg_bytes(a[1]), n), is_blob(a[0]));
    });
}

void ds_countfields(sqlite3_context *ctx, int argc, sqlite3_value **argv) noexcept {
    guarded(ctx, argc, argv, [](sqlite3_context *c, sqlite3_value **a) {
        // A count is an SQL integer however the source is stored, so is_blob() plays no part here
        // or in ds_countdlms.
        sqlite3_result_int(c, count_fields(arg_bytes(a[0]), arg_bytes(a[1])));
    });
}

void ds_countdlms(sqlite3_context *ctx, int argc, sqlite3_value **argv) noexcept {
    guarded(ctx, argc, argv, [](sqlite3_context *c, sqlite3_value **a) {
        sqlite3_result_int(c, count_delimiters(arg_bytes(a[0]), arg_bytes(a[1])));
    });
}

void ds_replacedlms(sqlite3_context *ctx, int argc, sqlite3_value **argv) noexcept {
    guarded(ctx, argc, argv, [](sqlite3_context *c, sqlite3_value **a) {
        result_bytes(c, replace_delimiters(arg_bytes(a[0]), arg_bytes(a[1]), arg_bytes(a[2])), is_blob(a[0]));
    });
}

void ds_finddlm(sqlite3_context *ctx, int argc, sqlite3_value **argv) noexcept {
    guarded(ctx, argc, argv, [](sqlite3_context *c, sqlite3_value **a) {
        int n = arg_int(a[2], "occurrence_no");
        std::string_view source = arg_bytes(a[0]), delimiter = arg_bytes(a[1]);
        // The storage of the source picks the unit of the position, which starts at 1. For the
        // first ";" in "é;x" the result is 2 from TEXT and 3 from a BLOB, where é takes two bytes.
        sqlite3_result_int64(c, is_blob(a[0]) ? find_delimiter(source, delimiter, n)
                                              : utf8::find_delimiter(source, delimiter, n));
    });
}

void ds_findfield(sqlite3_context *ctx, int argc, sqlite3_value **argv) noexcept {
    guarded(ctx, argc, argv, [](sqlite3_context *c, sqlite3_value **a) {
        int start = arg_int(a[2], "start_field");
        int mode = arg_int(a[4], "mode");
        // A field number does not depend on how characters are counted, so one call serves TEXT
        // and BLOB alike.
        sqlite3_result_int(c, find_field(arg_bytes(a[0]), arg_bytes(a[1]), start, arg_bytes(a[3]), mode));
    });
}

void ds_tellfield(sqlite3_context *ctx, int argc, sqlite3_value **argv) noexcept {
    guarded(ctx, argc, argv, [](sqlite3_context *c, sqlite3_value **a) {
        long position = arg_long(a[2], "position");
        std::string_view source = arg_bytes(a[0]), delimiter = arg_bytes(a[1]);
        // The incoming position is in the unit that ds_finddlm gives for the same storage: the x
        // of "é;x" is position 3 in TEXT and 4 in a BLOB.
        sqlite3_result_int(c, is_blob(a[0]) ? tell_field(source, delimiter, position)
                                            : utf8::tell_field(source, delimiter, position));
    });
}

}  // namespace

// The argument count of an entry must cover the highest a[] index its body reads, because the
// lambdas never see argc and rely on SQLite to refuse calls with another count.
// register_functions() stops at the null name, so that entry must stay last.
const ScalarFunction field_functions[] = {
    {"ds_getfield", 3, ds_getfield},       {"ds_putfield", 4, ds_putfield},
    {"ds_insertfield", 4, ds_insertfield}, {"ds_removefield", 3, ds_removefield},
    {"ds_countfields", 2, ds_countfields}, {"ds_countdlms", 2, ds_countdlms},
    {"ds_replacedlms", 3, ds_replacedlms}, {"ds_finddlm", 3, ds_finddlm},
    {"ds_findfield", 5, ds_findfield},     {"ds_tellfield", 3, ds_tellfield},
    {nullptr, 0, nullptr},
};

}  // namespace tallow::sql
