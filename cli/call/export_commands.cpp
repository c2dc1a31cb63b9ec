// exports lists the export table; call calls any export of it by name, with arguments
// read by each argument's kind, so that every export is reachable without a command of
// its own.
#include <unistd.h>

#include <cstring>
#include <memory>
#include <vector>

#include "cli/arguments.h"
#include "cli/call/call_arguments.h"
#include "cli/commands.h"
#include "cli/failure.h"
#include "cli/output/line_io.h"

namespace tallow::cli {
namespace {

using frame::ArgKind;

// Builds each row as text and pads it to fixed columns that match the header: names start at
// column 9, results at 27 and arguments at 35, counting from 0.
void list_exports() {
    Output out(STDOUT_FILENO);
    out.write("ordinal  export            result  arguments\n");
    for (const frame::ExportEntry &e : frame::export_table()) {
        std::string ordinal = std::to_string(e.ordinal);
        // Right-aligns the ordinal in 7 places, so 12 gets five spaces before it. The unsigned
        // subtraction relies on an ordinal of at most 7 digits.
        std::string row = std::string(7 - ordinal.size(), ' ') + ordinal + "  " + e.name;
        // A name too long for its column still gets one space, so that it does not run into the
        // result.
        row.append(row.size() < 27 ? 27 - row.size() : 1, ' ');
        row += frame::result_kind_name(e.result);
        row.append(row.size() < 35 ? 35 - row.size() : 1, ' ');
        for (std::size_t i = 0; i < e.arg_count; ++i)
            row += (i > 0 ? ", " : "") + arg_name(e, i) + ": " + frame::arg_kind_name(e.args[i]);
        // An export without arguments would otherwise leave the padding of the result column at
        // the end of its row.
        row.erase(row.find_last_not_of(' ') + 1);
        out.write(row + "\n");
    }
    if (!out.flush()) usage_error(std::string("cannot write standard output: ") + std::strerror(out.error()));
}

struct CallGiven {
    bool escapes = false;
    std::vector<std::string> words;  // NAME ARG...
};

void call_export(const CallGiven &g) {
    // All arguments are read and checked before the output exists, so a usage error here leaves
    // standard output empty.
    PreparedCall call(g.words, g.escapes);
    Output out(STDOUT_FILENO);
    call.invoke(out);
    if (!out.flush()) usage_error(std::string("cannot write standard output: ") + std::strerror(out.error()));
}

}  // namespace

void add_export_commands(CLI::App &app) {
    CLI::App *exports = app.add_subcommand("exports", "List the exports with their ordinals, results and arguments");
    exports->footer(example("tallow exports", ""));
    exports->callback(list_exports);

    // The callback runs after this function has returned, so it shares ownership of the words and
    // the flag.
    auto given = std::make_shared<CallGiven>();
    CLI::App *call = app.add_subcommand("call", "Call any export by name: tallow call [-e] NAME ARG..., the arguments in declared order");
    add_escapes_flag(call, given->escapes);
    // Parsing stops at the first word that is not an option of call, and the rest is left in
    // remaining(). An argument such as -5 after the name is therefore not taken for an option, and
    // -e has to come before the name.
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
