// The string utilities in SQL: us_trim, us_proper, ... each named after its export and
// taking its arguments in the export's order. TEXT in gives TEXT out and BLOB in gives
// BLOB out, as the string argument is stored.
#include "sql/functions.h"

#include "sql/sql_api.h"
#include "tallow11/tallow11.hpp"

namespace tallow::sql {
namespace {

// A function of one string: trim, proper or reverse.
template <std::string (*Fn)(std::string_view)>
void one_string(sqlite3_context *ctx, int argc, sqlite3_value **argv) noexcept {
    guarded(ctx, argc, argv, [](sqlite3_context *c, sqlite3_value **a) {
        result_bytes(c, Fn(arg_bytes(a[0])), is_blob(a[0]));
    });
}

// A justification: (s, width) or (s, width, fill); without a fill, a space.
template <std::string (*Fn)(std::string_view, int, std::string_view)>
void justified(sqlite3_context *ctx, int argc, sqlite3_value **argv) noexcept {
    guarded(ctx, argc, argv, [argc](sqlite3_context *c, sqlite3_value **a) {
        int width = arg_int(a[1], "width");
        std::string_view fill = argc > 2 ? arg_bytes(a[2]) : std::string_view{};
        result_bytes(c, Fn(arg_bytes(a[0]), width, fill), is_blob(a[0]));
    });
}

// A filter of a string by a set: strip_out or leave_only.
template <std::string (*Fn)(std::string_view, std::string_view)>
void filtered(sqlite3_context *ctx, int argc, sqlite3_value **argv) noexcept {
    guarded(ctx, argc, argv, [](sqlite3_context *c, sqlite3_value **a) {
        result_bytes(c, Fn(arg_bytes(a[0]), arg_bytes(a[1])), is_blob(a[0]));
    });
}

void us_translate(sqlite3_context *ctx, int argc, sqlite3_value **argv) noexcept {
    guarded(ctx, argc, argv, [](sqlite3_context *c, sqlite3_value **a) {
        std::string_view from = arg_bytes(a[1]), to = arg_bytes(a[2]);
        // The export gives an empty string for sets of different lengths; in SQL that
        // would be a silently wrong row.
        if (from.size() != to.size()) throw SqlError("the two character sets differ in length");
        result_bytes(c, translate(arg_bytes(a[0]), from, to), is_blob(a[0]));
    });
}

}  // namespace

const ScalarFunction text_functions[] = {
    {"us_trim", 1, one_string<trim>},
    {"us_proper", 1, one_string<proper>},
    {"us_reverse", 1, one_string<reverse>},
    {"us_ljustify", 2, justified<ljustify>},
    {"us_ljustify", 3, justified<ljustify>},
    {"us_rjustify", 2, justified<rjustify>},
    {"us_rjustify", 3, justified<rjustify>},
    {"us_cjustify", 2, justified<cjustify>},
    {"us_cjustify", 3, justified<cjustify>},
    {"us_stripout", 2, filtered<strip_out>},
    {"us_leaveonly", 2, filtered<leave_only>},
    {"us_translate", 3, us_translate},
    {nullptr, 0, nullptr},
};

}  // namespace tallow::sql
