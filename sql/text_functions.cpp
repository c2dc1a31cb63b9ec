// The string utilities in SQL: us_trim, us_proper, ... each named after its export and
// taking its arguments in the export's order. The string argument chooses the rules and
// the result, as it is stored: TEXT is text of UTF-8 characters (as SQLite's own length
// and instr count them) and gives TEXT, by tallow::utf8; a BLOB is bytes and gives a
// BLOB, by the byte functions (the exports' rules).
#include "sql/functions.h"

#include "sql/sql_api.h"
#include "tallow11/tallow11.hpp"

namespace tallow::sql {
namespace {

// A function of one string: trim, proper or reverse, on bytes (`Bytes`) or characters
// (`Chars`).
template <std::string (*Bytes)(std::string_view), std::string (*Chars)(std::string_view)>
void one_string(sqlite3_context *ctx, int argc, sqlite3_value **argv) noexcept {
    guarded(ctx, argc, argv, [](sqlite3_context *c, sqlite3_value **a) {
        bool blob = is_blob(a[0]);
        result_bytes(c, (blob ? Bytes : Chars)(arg_bytes(a[0])), blob);
    });
}

using JustifyFn = std::string (*)(std::string_view, int, std::string_view);

// A justification: (s, width) or (s, width, fill); without a fill, a space.
template <JustifyFn Bytes, JustifyFn Chars>
void justified(sqlite3_context *ctx, int argc, sqlite3_value **argv) noexcept {
    guarded(ctx, argc, argv, [argc](sqlite3_context *c, sqlite3_value **a) {
        bool blob = is_blob(a[0]);
        int width = arg_int(a[1], "width");
        std::string_view fill = argc > 2 ? arg_bytes(a[2]) : std::string_view{};
        std::string_view s = arg_bytes(a[0]);
        result_bytes(c, (blob ? Bytes : Chars)(s, width, fill), blob);
    });
}

using FilterFn = std::string (*)(std::string_view, std::string_view);

// A filter of a string by a set: strip_out or leave_only.
template <FilterFn Bytes, FilterFn Chars>
void filtered(sqlite3_context *ctx, int argc, sqlite3_value **argv) noexcept {
    guarded(ctx, argc, argv, [](sqlite3_context *c, sqlite3_value **a) {
        bool blob = is_blob(a[0]);
        std::string_view set = arg_bytes(a[1]), s = arg_bytes(a[0]);
        result_bytes(c, (blob ? Bytes : Chars)(s, set), blob);
    });
}

void us_translate(sqlite3_context *ctx, int argc, sqlite3_value **argv) noexcept {
    guarded(ctx, argc, argv, [](sqlite3_context *c, sqlite3_value **a) {
        bool blob = is_blob(a[0]);
        std::string_view from = arg_bytes(a[1]), to = arg_bytes(a[2]), s = arg_bytes(a[0]);
        if (!blob) {
            // the sets count characters; sets of different lengths are refused
            if (utf8::length(from) != utf8::length(to)) throw SqlError("the two character sets differ in length");
            result_bytes(c, utf8::translate(s, from, to), false);
            return;
        }
        // The export gives an empty string for sets of different lengths; in SQL that
        // would be a silently wrong row.
        if (from.size() != to.size()) throw SqlError("the two character sets differ in length");
        result_bytes(c, translate(s, from, to), true);
    });
}

}  // namespace

const ScalarFunction text_functions[] = {
    {"us_trim", 1, one_string<trim, utf8::trim>},
    {"us_proper", 1, one_string<proper, utf8::proper>},
    {"us_reverse", 1, one_string<reverse, utf8::reverse>},
    {"us_ljustify", 2, justified<ljustify, utf8::ljustify>},
    {"us_ljustify", 3, justified<ljustify, utf8::ljustify>},
    {"us_rjustify", 2, justified<rjustify, utf8::rjustify>},
    {"us_rjustify", 3, justified<rjustify, utf8::rjustify>},
    {"us_cjustify", 2, justified<cjustify, utf8::cjustify>},
    {"us_cjustify", 3, justified<cjustify, utf8::cjustify>},
    {"us_stripout", 2, filtered<strip_out, utf8::strip_out>},
    {"us_leaveonly", 2, filtered<leave_only, utf8::leave_only>},
    {"us_translate", 3, us_translate},
    {nullptr, 0, nullptr},
};

}  // namespace tallow::sql
