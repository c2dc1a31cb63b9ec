// exports lists the export table; call calls any export of it by name, with arguments
// read by each argument's kind, so that every export is reachable without a command of
// its own.
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <memory>
#include <vector>

#include "cli/arguments.h"
#include "cli/bound_call.h"
#include "cli/commands.h"
#include "cli/failure.h"
#include "cli/item_value.h"
#include "cli/line_io.h"
#include "cli/numbers.h"
#include "cli/stream.h"
#include "cli/record_layout.h"

namespace tallow::cli {
namespace {

using frame::ArgKind;

// The name of argument i of an export, from the table's list of names.
std::string arg_name(const frame::ExportEntry &e, std::size_t i) {
    // Drops i names from the front, then cuts at the next space: for "text delimiter n" and i = 1,
    // "delimiter n" is left and gives "delimiter". The names must be parted by single spaces; an i
    // past the last name gives an empty string.
    std::string_view names = e.arg_names;
    for (std::size_t k = 0; k < i; ++k) {
        std::size_t space = names.find(' ');
        names = space == std::string_view::npos ? std::string_view() : names.substr(space + 1);
    }
    return std::string(names.substr(0, names.find(' ')));
}

// How an argument of each kind is written on the command line.
const char *arg_syntax(ArgKind kind) {
    switch (kind) {
    case ArgKind::Int16:
    case ArgKind::Int16Ref: return "a 16-bit integer";
    case ArgKind::Int32Ref: return "a 32-bit integer";
    case ArgKind::String: return "a string";
    case ArgKind::Value: return "a type code and a value: %7, &-5, !1.5, #2.25, @12.34 or $text";
    case ArgKind::HostRecord: return "x and the record's bytes in hex (x0700), or a size in bytes of zeros";
    }
    return "?";
}

// Pads each row to the heading's columns: names start at column 9, results at 27 and arguments at
// 35, counted from 0.
void list_exports() {
    Output out(STDOUT_FILENO);
    out.write("ordinal  export            result  arguments\n");
    for (const frame::ExportEntry &e : frame::export_table()) {
        std::string ordinal = std::to_string(e.ordinal);
        // The ordinal is right-aligned in seven columns. The subtraction is unsigned, so an
        // ordinal may have at most seven digits.
        std::string row = std::string(7 - ordinal.size(), ' ') + ordinal + "  " + e.name;
        row.append(row.size() < 27 ? 27 - row.size() : 1, ' ');
        row += frame::result_kind_name(e.result);
        row.append(row.size() < 35 ? 35 - row.size() : 1, ' ');
        for (std::size_t i = 0; i < e.arg_count; ++i)
            row += (i > 0 ? ", " : "") + arg_name(e, i) + ": " + frame::arg_kind_name(e.args[i]);
        // Without arguments the row would end in the padding of the result column.
        row.erase(row.find_last_not_of(' ') + 1);
        out.write(row + "\n");
    }
    if (!out.flush()) usage_error(std::string("cannot write standard output: ") + std::strerror(out.error()));
}

// One argument of a call as the tool holds it, to read back what the export changed.
struct Held {
    ArgKind kind = ArgKind::Int16;
    std::string before;       // the bytes before the call
    OwnedString string;       // a String argument, or a Value's string
    ItemType value_type;      // a Value's type
    // The export is given the address of this field, so a Held must stay where it is from binding
    // until its bytes have been read back.
    std::uint64_t number = 0; // a Value's numeric variable
    void *block = nullptr;    // a HostRecord's block
    std::size_t block_size = 0;
    // A Held owns its block, so two copies of one Held would free the same block twice.
    ~Held() { tallow_block_free(block); }

    // The argument's bytes now, in the form `before` holds them.
    std::string now() const {
        if (kind == ArgKind::HostRecord) return std::string(static_cast<const char *>(block), block_size);
        if (kind == ArgKind::Value && value_type.numeric())
            return std::string(reinterpret_cast<const char *>(&number), value_type.size());
        return std::string(string.bytes());
    }
};

// The bytes of a host-record argument: "x" and hex pairs, or a count of zero bytes.
std::string host_record_bytes(const std::string &text, const std::string &what) {
    // "x0700" gives the two bytes 07 and 00, while "4" gives four zero bytes. No number begins
    // with x, so the first character is enough to tell the forms apart.
    if (!text.empty() && (text[0] == 'x' || text[0] == 'X')) {
        std::string hex = text.substr(1);
        if (hex.empty() || hex.size() % 2 != 0 || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
            usage_error(what + ": x must be followed by pairs of hex digits");
        std::string bytes;
        // Each pair is rewritten as an escape, "07" as "\x07", and decode_escapes converts it; the
        // check above ensures that it gets only complete, valid pairs.
        for (std::size_t i = 0; i < hex.size(); i += 2) bytes += decode_escapes("\\x" + hex.substr(i, 2), what);
        return bytes;
    }
    std::int32_t size = parse_int32(text, what);
    if (size < 1) usage_error(what + ": a host record has at least one byte");
    return std::string(static_cast<std::size_t>(size), '\0');
}

// Converts one word to the kind the table declares, keeps its storage in held and hands the
// argument to call. Strings, values and host records end with a snapshot in held.before, so this
// must run before the export is invoked.
void bind_argument(BoundCall &call, std::size_t i, const std::string &text, bool escapes, Held &held) {
    const frame::ExportEntry &e = call.entry();
    std::string what = "argument " + std::to_string(i + 1) + " (" + arg_name(e, i) + ")";
    held.kind = e.args[i];
    switch (held.kind) {
    case ArgKind::Int16:
    // The integer kinds keep no bytes in held, so they return before the snapshot.
    case ArgKind::Int16Ref: call.bind_int16(i, parse_int16(text, what)); return;
    case ArgKind::Int32Ref: call.bind_int32(i, parse_int32(text, what)); return;
    case ArgKind::String:
        held.string = new_variable(argument_bytes(text, escapes, what));
        call.bind_handle(i, held.string.get());
        break;
    case ArgKind::Value: {
        // The first character is the type code and the rest is the value: "&-5" is code & with the
        // text "-5".
        const std::string codes = "%&!#@$";
        if (text.empty() || codes.find(text[0]) == std::string::npos) usage_error(what + " must be " + arg_syntax(held.kind));
        held.value_type.code = static_cast<std::uint8_t>(text[0]);
        std::string value = encode_value(held.value_type, argument_bytes(text.substr(1), escapes, what), what);
        // A numeric value is passed as the address of held.number, a string value as the string's
        // own handle. now() makes the same choice from value_type, so the two must stay in step.
        if (held.value_type.numeric()) {
            std::memcpy(&held.number, value.data(), value.size());
            call.bind_word(i, reinterpret_cast<std::uintptr_t>(&held.number));
        } else {
            held.string = new_variable(value);
            call.bind_word(i, held.string.get());
        }
        break;
    }
    case ArgKind::HostRecord: {
        std::string bytes = host_record_bytes(text, what);
        if (bytes.size() > 65536) usage_error(what + ": a host record has at most 65536 bytes");
        held.block = tallow_block_new(bytes.size());
        if (held.block == nullptr) usage_error("out of memory for the host record");
        held.block_size = bytes.size();
        std::memcpy(held.block, bytes.data(), bytes.size());
        call.bind_word(i, reinterpret_cast<std::uintptr_t>(held.block));
        break;
    }
    }
    held.before = held.now();
}

// The index of the argument named `name`; arg_count when the export has none.
std::size_t arg_index(const frame::ExportEntry &e, std::string_view name) {
    std::size_t i = 0;
    while (i < e.arg_count && arg_name(e, i) != name) ++i;
    return i;
}

// A string value handed for a numeric item is taken by the export for the address of the
// caller's variable and written or read through: refused when the template names item
// item_no numeric.
void check_value_suits_item(const frame::ExportEntry &e, const std::vector<std::string> &words,
                            const std::vector<Held> &held) {
    std::size_t value = arg_index(e, "value"), tmpl = arg_index(e, "template"), item = arg_index(e, "item_no");
    // An export that lacks any of the three arguments has no template item to check against.
    if (value == e.arg_count || tmpl == e.arg_count || item == e.arg_count) return;
    if (held[value].kind != ArgKind::Value || held[value].value_type.numeric()) return;
    std::string what = "argument " + std::to_string(value + 1) + " (value)";
    std::int16_t number = parse_int16(words[item + 1], what);
    // A number below 1 names no item and is left for the export to answer; the unsigned cast below
    // would turn -1 into 4294967295.
    if (number < 1) return;
    TemplateScan scan = scan_template(held[tmpl].string.bytes(), TemplateEnd::Length);
    std::optional<ItemType> type = item_type(scan, static_cast<std::uint32_t>(number));
    if (type && type->numeric())
        usage_error(what + ": item " + std::to_string(number) + " of the template is " + type->text() +
                    " and needs a value such as " + type->text() + "7");
}

struct CallGiven {
    bool escapes = false;
    std::vector<std::string> words;  // NAME ARG...
};

// Binds and checks every argument before the export runs, so a usage error found here leaves it
// uncalled. After the call, the snapshots show which arguments changed.
void call_export(const CallGiven &g) {
    if (g.words.empty()) usage_error("call needs the name of an export (see tallow exports)");
    std::string name = g.words[0];
    // std::toupper takes only unsigned char values and EOF, and a plain char may be negative.
    for (char &c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    BoundCall call(require_export(name));
    const frame::ExportEntry &e = call.entry();
    std::size_t given = g.words.size() - 1;
    // The exact count is what lets the code below read argument i as words[i + 1] without a bounds
    // check.
    if (given != e.arg_count)
        usage_error(name + " takes " + std::to_string(e.arg_count) + (e.arg_count == 1 ? " argument" : " arguments") +
                    (e.arg_count > 0 ? std::string(" (") + e.arg_names + ")" : std::string()) + ", " +
                    std::to_string(given) + " given");
    // The vector gets its full size at once and must not grow later: call holds addresses inside
    // its elements, which a reallocation would leave dangling.
    std::vector<Held> held(e.arg_count);
    for (std::size_t i = 0; i < e.arg_count; ++i) bind_argument(call, i, g.words[i + 1], g.escapes, held[i]);
    // Runs after the whole loop, because the check reads the value and the template together,
    // whichever is declared first.
    check_value_suits_item(e, g.words, held);

    Output out(STDOUT_FILENO);
    write_result(call, call.invoke(), out);
    for (std::size_t i = 0; i < e.arg_count; ++i) {
        const Held &h = held[i];
        if (h.kind == ArgKind::Int16 || h.kind == ArgKind::Int16Ref || h.kind == ArgKind::Int32Ref) continue;
        std::string now = h.now();
        // Only a difference in bytes counts as a change: an export that writes back what was there
        // prints nothing for that argument.
        if (now == h.before) continue;
        out.write(arg_name(e, i) + "=");
        // The leading x gives the form that host_record_bytes accepts, so the output can be passed
        // to another call.
        if (h.kind == ArgKind::HostRecord) out.write("x" + hex_of(now));
        else if (h.kind == ArgKind::Value) out.write(format_value(h.value_type, now));
        else out.write(now);
        out.put('\n');
    }
    // Flushed here because the destructor of Output also flushes but drops the outcome, and a
    // failed write would then end with status 0.
    if (!out.flush()) usage_error(std::string("cannot write standard output: ") + std::strerror(out.error()));
}

}  // namespace

void add_export_commands(CLI::App &app) {
    CLI::App *exports = app.add_subcommand("exports", "List the exports with their ordinals, results and arguments");
    exports->footer(example("tallow exports", ""));
    exports->callback(list_exports);

    // The callback runs during parsing, after this function has returned, and the -e flag writes
    // into given->escapes. Shared ownership through the lambda keeps the state alive until then.
    auto given = std::make_shared<CallGiven>();
    CLI::App *call = app.add_subcommand("call", "Call any export by name: tallow call [-e] NAME ARG..., the arguments in declared order");
    add_escapes_flag(call, given->escapes);
    // CLI11 stops reading options at the first word it does not know, here NAME, and leaves the
    // rest in remaining(). An argument such as -5 thus reaches the export untouched, and -e has to
    // come before NAME.
    call->prefix_command();
    call->footer(std::string("Prints the result, then name=value for each argument the export changed.\n") +
                 "Arguments: integers in decimal; strings as they are; a value (SS_STOREITEM, SS_FETCHITEM) as\n" +
                 arg_syntax(ArgKind::Value) + ";\na host record as " + arg_syntax(ArgKind::HostRecord) + ".\n" +
                 example("tallow call DS_GETFIELD 'a,b,c' , 2", "b"));
    call->callback([call, given] {
        given->words = call->remaining();
        call_export(*given);
    });
}

}  // namespace tallow::cli
