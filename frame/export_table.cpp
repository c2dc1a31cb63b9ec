// The module's exports by ordinal. Each line names the function; its argument kinds and
// result kind are read from the function's own declaration.
#include "frame/export_table.h"

#include <array>

namespace tallow::frame {
namespace {

// Passing `&fn` as a template argument lets ExportThunk deduce the kinds and the count from the
// signature: DS_REPLACEDLMS takes three HostStrings and returns one, so its entry holds three
// String kinds and a String result. The compiler doesn't check `arg_names`, so its words must
// match the parameters in number and order.
#define TALLOW_EXPORT(ordinal, fn, arg_names) ExportThunk<&fn>::entry(ordinal, #fn, arg_names)

// Ordinals are typed by hand and skip from 1 to 5, so an index is not an ordinal: table[1] holds
// ordinal 5. New lines must keep ascending order. Unused `args` slots are zero, which reads as
// Int16, so only the first `arg_count` mean anything.
const ExportEntry table[] = {
    TALLOW_EXPORT(1, WEP, "exit_code"),

    TALLOW_EXPORT(5, SS_STOREALL, "host_record template record"),
    TALLOW_EXPORT(6, SS_FETCHALL, "record template host_record"),
    TALLOW_EXPORT(7, SS_STOREITEM, "record template item_no type_code value"),
    TALLOW_EXPORT(8, SS_FETCHITEM, "record template item_no type_code value"),
    TALLOW_EXPORT(9, SS_PIECECOUNT, "template"),
    TALLOW_EXPORT(10, SS_PIECEITEMNO, "template piece_no"),
    TALLOW_EXPORT(11, SS_PIECESIZE, "template piece_no"),
    TALLOW_EXPORT(12, SS_ITEMCOUNT, "template"),
    TALLOW_EXPORT(13, SS_ITEMTYPE, "template item_no"),

    TALLOW_EXPORT(14, DS_GETFIELD, "source delimiter field_no"),

    TALLOW_EXPORT(15, DS_PUTFIELD, "source delimiter field_no new_value"),
    TALLOW_EXPORT(16, DS_INSERTFIELD, "source delimiter field_no new_value"),
    TALLOW_EXPORT(17, DS_REMOVEFIELD, "source delimiter field_no"),

    TALLOW_EXPORT(18, DS_COUNTFIELDS, "source delimiter"),
    TALLOW_EXPORT(19, DS_COUNTDLMS, "source delimiter"),

    TALLOW_EXPORT(20, DS_REPLACEDLMS, "source old_delimiter new_delimiter"),

    TALLOW_EXPORT(21, DS_FINDDLM, "source delimiter occurrence_no"),

    TALLOW_EXPORT(22, DS_FINDFIELD, "source delimiter start_field search_text mode"),

    TALLOW_EXPORT(23, DS_TELLFIELD, "source delimiter position"),

    TALLOW_EXPORT(24, US_TRIM, "s"),
    TALLOW_EXPORT(25, US_PROPER, "s"),
    TALLOW_EXPORT(26, US_REVERSE, "s"),
    TALLOW_EXPORT(27, US_LJUSTIFY, "s width fill"),
    TALLOW_EXPORT(28, US_RJUSTIFY, "s width fill"),
    TALLOW_EXPORT(29, US_CJUSTIFY, "s width fill"),
    TALLOW_EXPORT(30, US_STRIPOUT, "s set"),
    TALLOW_EXPORT(31, US_LEAVEONLY, "s set"),
    TALLOW_EXPORT(32, US_TRANSLATE, "s from_set to_set"),

    TALLOW_EXPORT(33, ___EXPORTEDSTUB, ""),
};

#undef TALLOW_EXPORT

}  // namespace

// The span views the static array, so it stays valid after the call and nobody frees it.
std::span<const ExportEntry> export_table() noexcept { return table; }

// A linear scan comparing whole names, case included: "ds_getfield" finds nothing, so callers must
// convert to upper case first. The result points into the table itself.
const ExportEntry *find_export(std::string_view name) noexcept {
    for (const ExportEntry &e : table)
        if (name == e.name) return &e;
    return nullptr;
}

const char *arg_kind_name(ArgKind kind) noexcept {
    switch (kind) {
    case ArgKind::Int16: return "int16";
    case ArgKind::String: return "string";
    case ArgKind::Int16Ref: return "int16 ref";
    case ArgKind::Int32Ref: return "int32 ref";
    case ArgKind::Value: return "value";
    case ArgKind::HostRecord: return "host record";
    }
    // With no default case above, compilers can warn when a new kind lacks a name; a value outside
    // the enumerators ends here.
    return "?";
}

const char *result_kind_name(ResultKind kind) noexcept {
    switch (kind) {
    case ResultKind::Int16: return "int16";
    case ResultKind::Int32: return "int32";
    case ResultKind::String: return "string";
    }
    // As for argument kinds, an unknown value still yields a printable string, not a null pointer.
    return "?";
}

}  // namespace tallow::frame
