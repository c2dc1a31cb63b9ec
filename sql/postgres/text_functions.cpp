// The string utilities: us_trim, us_proper, ... each named after its export and taking its
// arguments in the export's order. The bytea forms keep the exports' byte rules; the text
// forms go by the text rules (text_rules.h), and their result is always valid text in the
// database's encoding, or an error.
#include "sql/postgres/call.h"
#include "sql/postgres/text_rules.h"
#include "tallow11/tallow11.hpp"

namespace tallow::pg {
namespace {

// A function of one string: trim, proper or reverse.
template <std::string (*Fn)(std::string_view), bool Text>
Datum one_string(FunctionCallInfo fcinfo, const char *name) {
    return run(fcinfo, name, [](FunctionCallInfo f) {
        std::string result = Fn(arg_bytes(f, 0));
        return Text ? text_result(result) : varlena_result(result);
    });
}

// A justification (s, width, fill); the SQL declaration gives a space as the default fill.
template <std::string (*Fn)(std::string_view, int, std::string_view), bool Text>
Datum justified(FunctionCallInfo fcinfo, const char *name) {
    return run(fcinfo, name, [](FunctionCallInfo f) {
        std::string result = Fn(arg_bytes(f, 0), arg_int32(f, 1), arg_bytes(f, 2));
        return Text ? text_result(result) : varlena_result(result);
    });
}

// A filter of a string by a set: strip_out or leave_only.
template <std::string (*Fn)(std::string_view, std::string_view), bool Text>
Datum filtered(FunctionCallInfo fcinfo, const char *name) {
    return run(fcinfo, name, [](FunctionCallInfo f) {
        std::string result = Fn(arg_bytes(f, 0), arg_bytes(f, 1));
        return Text ? text_result(result) : varlena_result(result);
    });
}

// us_translate: sets of different lengths, for which the export gives an empty string,
// are an error here rather than a silently wrong row.
template <bool Text>
Datum translated(FunctionCallInfo fcinfo) {
    return run(fcinfo, "us_translate", [](FunctionCallInfo f) {
        std::string_view s = arg_bytes(f, 0), from = arg_bytes(f, 1), to = arg_bytes(f, 2);
        if (Text ? text_rules::length(from) != text_rules::length(to) : from.size() != to.size())
            throw SqlError(kInvalidParameter, "the two character sets differ in length");
        if (Text) return text_result(text_rules::translate(s, from, to));
        return varlena_result(tallow::translate(s, from, to));
    });
}

}  // namespace
}  // namespace tallow::pg

using namespace tallow::pg;
namespace rules = tallow::pg::text_rules;

TALLOW_PG_FUNCTION(tallow_us_trim) { return one_string<tallow::trim, false>(fcinfo, "us_trim"); }
TALLOW_PG_FUNCTION(tallow_us_trim_text) { return one_string<rules::trim, true>(fcinfo, "us_trim"); }
TALLOW_PG_FUNCTION(tallow_us_proper) { return one_string<tallow::proper, false>(fcinfo, "us_proper"); }
TALLOW_PG_FUNCTION(tallow_us_proper_text) { return one_string<rules::proper, true>(fcinfo, "us_proper"); }
TALLOW_PG_FUNCTION(tallow_us_reverse) { return one_string<tallow::reverse, false>(fcinfo, "us_reverse"); }
TALLOW_PG_FUNCTION(tallow_us_reverse_text) { return one_string<rules::reverse, true>(fcinfo, "us_reverse"); }

TALLOW_PG_FUNCTION(tallow_us_ljustify) { return justified<tallow::ljustify, false>(fcinfo, "us_ljustify"); }
TALLOW_PG_FUNCTION(tallow_us_ljustify_text) { return justified<rules::ljustify, true>(fcinfo, "us_ljustify"); }
TALLOW_PG_FUNCTION(tallow_us_rjustify) { return justified<tallow::rjustify, false>(fcinfo, "us_rjustify"); }
TALLOW_PG_FUNCTION(tallow_us_rjustify_text) { return justified<rules::rjustify, true>(fcinfo, "us_rjustify"); }
TALLOW_PG_FUNCTION(tallow_us_cjustify) { return justified<tallow::cjustify, false>(fcinfo, "us_cjustify"); }
TALLOW_PG_FUNCTION(tallow_us_cjustify_text) { return justified<rules::cjustify, true>(fcinfo, "us_cjustify"); }

TALLOW_PG_FUNCTION(tallow_us_stripout) { return filtered<tallow::strip_out, false>(fcinfo, "us_stripout"); }
TALLOW_PG_FUNCTION(tallow_us_stripout_text) { return filtered<rules::strip_out, true>(fcinfo, "us_stripout"); }
TALLOW_PG_FUNCTION(tallow_us_leaveonly) { return filtered<tallow::leave_only, false>(fcinfo, "us_leaveonly"); }
TALLOW_PG_FUNCTION(tallow_us_leaveonly_text) { return filtered<rules::leave_only, true>(fcinfo, "us_leaveonly"); }

TALLOW_PG_FUNCTION(tallow_us_translate) { return translated<false>(fcinfo); }
TALLOW_PG_FUNCTION(tallow_us_translate_text) { return translated<true>(fcinfo); }
