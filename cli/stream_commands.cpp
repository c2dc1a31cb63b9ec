// The field and text commands: each calls one DS_ or US_ export on a TEXT argument or
// on every line of standard input. A command is one row of the table below: its
// export and, in the export's declared order, where each argument comes from.
#include <unistd.h>

#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "cli/arguments.h"
#include "cli/bound_call.h"
#include "cli/commands.h"
#include "cli/failure.h"
#include "cli/numbers.h"
#include "cli/stream.h"

namespace tallow::cli {
namespace {

// Where an export's argument comes from.
enum class Source {
    // Comes first in each row; run finds its index and leaves that argument unbound for run_stream
    // to fill.
    Input,         // TEXT, or each line of standard input
    Delimiter,     // -d DELIM
    FieldNo,       // -n N
    Occurrence,    // -n N
    Position,      // -p POS
    StartField,    // -s START
    Mode,          // -m MATCH and -i
    NewValue,      // VALUE
    SearchText,    // SEARCH
    NewDelimiter,  // -r NEW
    Set,           // SET
    FromSet,       // FROM
    ToSet,         // TO
    Width,         // -w WIDTH
    Fill,          // -f FILL
};

// One row drives both halves of a command: add_arguments turns args into options and positionals,
// and run later walks the same args to bind the parsed values. A command that needs no new Source
// takes only a new row.
struct StreamCommand {
    const char *group;
    const char *name;
    const char *export_name;
    const char *summary;
    const char *example;
    const char *prints;
    // Index i here is argument i of the export, so the order is the export's and not that of the
    // command line.
    std::vector<Source> args;
};

using enum Source;

// The callbacks keep references to these rows, so the array has to last until the command has run.
// In the find row the search text is bound at index 3 and the mode at index 4, although the mode
// is built from two options and the search text is a positional.
const StreamCommand kCommands[] = {
    {"field", "get", "DS_GETFIELD", "Print field N", "tallow field get -d , -n 2 'a,b,c'", "b",
     {Input, Delimiter, FieldNo}},
    {"field", "put", "DS_PUTFIELD", "Replace field N with VALUE", "tallow field put -d , -n 2 X 'a,b,c'", "a,X,c",
     {Input, Delimiter, FieldNo, NewValue}},
    {"field", "insert", "DS_INSERTFIELD", "Insert VALUE as field N (N < 1 appends)",
     "tallow field insert -d , -n 2 X 'a,b,c'", "a,X,b,c", {Input, Delimiter, FieldNo, NewValue}},
    {"field", "remove", "DS_REMOVEFIELD", "Remove field N and one delimiter", "tallow field remove -d , -n 2 'a,b,c'",
     "a,c", {Input, Delimiter, FieldNo}},
    {"field", "count", "DS_COUNTFIELDS", "Count the fields", "tallow field count -d , 'a,b,c'", "3",
     {Input, Delimiter}},
    {"field", "dlms", "DS_COUNTDLMS", "Count the delimiters", "tallow field dlms -d , 'a,b,c'", "2",
     {Input, Delimiter}},
    {"field", "finddlm", "DS_FINDDLM", "Print the position (from 1) of delimiter N; 0 when there is none",
     "tallow field finddlm -d , -n 2 'a,b,c'", "4", {Input, Delimiter, Occurrence}},
    {"field", "tell", "DS_TELLFIELD",
     "Print the number of the field holding byte POS; minus it on the delimiter ending it; 0 outside",
     "tallow field tell -d , -p 3 'ab,cd'", "-1", {Input, Delimiter, Position}},
    {"field", "find", "DS_FINDFIELD", "Print the number of the first field from START matching SEARCH; 0 for none",
     "tallow field find -d , -m prefix -i BAN 'apple,banana'", "2", {Input, Delimiter, StartField, SearchText, Mode}},
    {"field", "replace", "DS_REPLACEDLMS", "Replace every delimiter with NEW", "tallow field replace -d , -r ';' 'a,b,c'",
     "a;b;c", {Input, Delimiter, NewDelimiter}},
    {"text", "trim", "US_TRIM", "Remove spaces at both ends and collapse runs of spaces",
     "tallow text trim '  a   b  '", "a b", {Input}},
    {"text", "proper", "US_PROPER", "Put words into proper case", "tallow text proper 'hELLO wORLD'", "Hello World",
     {Input}},
    {"text", "reverse", "US_REVERSE", "Reverse the bytes", "tallow text reverse abc", "cba", {Input}},
    {"text", "ljust", "US_LJUSTIFY", "Set the text at the left of a field WIDTH bytes wide",
     "tallow text ljust -w 5 -f '*' ab", "ab***", {Input, Width, Fill}},
    {"text", "rjust", "US_RJUSTIFY", "Set the text at the right of a field WIDTH bytes wide",
     "tallow text rjust -w 5 -f '*' ab", "***ab", {Input, Width, Fill}},
    {"text", "cjust", "US_CJUSTIFY", "Centre the text in a field WIDTH bytes wide",
     "tallow text cjust -w 5 -f '*' ab", "*ab**", {Input, Width, Fill}},
    {"text", "stripout", "US_STRIPOUT", "Remove every byte that is in SET", "tallow text stripout - a-b-c", "abc",
     {Input, Set}},
    {"text", "leaveonly", "US_LEAVEONLY", "Keep only the bytes that are in SET", "tallow text leaveonly 12 x1y22z",
     "122", {Input, Set}},
    {"text", "translate", "US_TRANSLATE", "Replace each byte of FROM with the byte at its place in TO",
     "tallow text translate abc xyz abcabc", "xyzxyz", {Input, FromSet, ToSet}},
};

// What the options and positionals of one command hold once parsed.
struct Given {
    bool escapes = false;
    std::string delimiter = "\t";
    // Numbers stay as text until run parses them with the option's name at hand; start and match
    // already hold the values used when -s or -m is omitted.
    std::string number, position, start = "1", match = "whole";
    bool ignore_case = false;
    std::string value, search, new_delimiter, set, from, to, width, fill;
    std::string text;
    // Set by add_arguments; its count tells a TEXT that was given, even an empty one, from none at
    // all, which the text member alone cannot.
    CLI::Option *text_option = nullptr;
};

// Adds the options and positionals that the command's arguments need, positionals in
// the export's argument order with TEXT last.
void add_arguments(CLI::App *sub, const StreamCommand &c, Given &g) {
    // CLI11 keeps references to the members of g and writes them during parsing, so g must stay at
    // one address until the callback has run.
    add_escapes_flag(sub, g.escapes);
    for (Source s : c.args) {
        switch (s) {
        case Delimiter: sub->add_option("-d,--delimiter", g.delimiter, "The delimiter string (default: a tab)")->type_name("DELIM"); break;
        case FieldNo: sub->add_option("-n,--field", g.number, "The field number, from 1")->type_name("N")->required(); break;
        case Occurrence: sub->add_option("-n,--occurrence", g.number, "The delimiter's number, from 1")->type_name("N")->required(); break;
        case Position: sub->add_option("-p,--position", g.position, "The byte position, from 1")->type_name("POS")->required(); break;
        case StartField: sub->add_option("-s,--start", g.start, "The first field to test (default 1)")->type_name("START"); break;
        case Mode:
            // The check limits match to three words, which mode_of relies on: it treats anything
            // other than prefix and contains as whole.
            sub->add_option("-m,--match", g.match, "whole (default), prefix or contains")
                ->type_name("MATCH")
                ->check(CLI::IsMember({"whole", "prefix", "contains"}));
            sub->add_flag("-i,--ignore-case", g.ignore_case, "Letters A-Z match a-z");
            break;
        case NewValue: sub->add_option("value", g.value, "The new field's text")->type_name("VALUE")->required(); break;
        case SearchText: sub->add_option("search", g.search, "The text to look for")->type_name("SEARCH")->required(); break;
        case NewDelimiter: sub->add_option("-r,--new-delimiter", g.new_delimiter, "The delimiter put in place of each")->type_name("NEW")->required(); break;
        case Set: sub->add_option("set", g.set, "The bytes of the set")->type_name("SET")->required(); break;
        case FromSet: sub->add_option("from", g.from, "The bytes to replace")->type_name("FROM")->required(); break;
        case ToSet: sub->add_option("to", g.to, "Their replacements, as many")->type_name("TO")->required(); break;
        case Width: sub->add_option("-w,--width", g.width, "The field width (a negative width counts as positive)")->type_name("WIDTH")->required(); break;
        case Fill: sub->add_option("-f,--fill", g.fill, "The fill byte: the first byte of FILL (default: a space)")->type_name("FILL"); break;
        case Input: break;
        }
    }
    // Added after the loop because CLI11 fills positionals in the order they were added: in
    // translate abc xyz abcabc, FROM takes abc, TO takes xyz and TEXT takes abcabc, though the
    // input is the export's first argument. It is not required, since its absence selects standard
    // input.
    g.text_option = sub->add_option("text", g.text, "The text; without it, every line of standard input")->type_name("TEXT");
}

// The export's mode number for a match type and the case flag.
std::int16_t mode_of(const Given &g) {
    // Whole is 1, prefix 2 and contains 3, all within the low two bits, which leaves the bit of
    // value 4 free for the case flag.
    std::int16_t type = g.match == "prefix" ? 2 : g.match == "contains" ? 3 : 1;
    // With -m prefix -i this is 2 | 4 = 6, and with -i alone 1 | 4 = 5.
    return static_cast<std::int16_t>(type | (g.ignore_case ? 4 : 0));
}

// Binds every argument but the input and runs the stream.
void run(const StreamCommand &c, const Given &g) {
    BoundCall call(require_export(c.export_name));
    // Checked before anything is bound, so a row whose length disagrees with the export stops
    // here. Only the count is compared; the order and kind of the arguments depend on the row
    // being right.
    if (call.entry().arg_count != c.args.size())
        usage_error(std::string("internal: ") + c.export_name + " does not take the arguments the command gives");
    auto bytes = [&](const std::string &text, const char *what) { return argument_bytes(text, g.escapes, what); };
    std::size_t input = 0;
    // These arguments are bound once, before any input is read, and serve every line; only the
    // argument at input changes from line to line. For field get -d , -n 2, index 1 gets the comma
    // and index 2 the number 2.
    for (std::size_t i = 0; i < c.args.size(); ++i) {
        switch (c.args[i]) {
        case Input: input = i; break;
        case Delimiter: call.bind_string(i, bytes(g.delimiter, "-d")); break;
        case FieldNo:
        case Occurrence: call.bind_int16(i, parse_int16(g.number, "-n")); break;
        // The position is bound as 32 bits, while the field numbers, mode and width are 16-bit
        // arguments.
        case Position: call.bind_int32(i, parse_int32(g.position, "-p")); break;
        case StartField: call.bind_int16(i, parse_int16(g.start, "-s")); break;
        case Mode: call.bind_int16(i, mode_of(g)); break;
        case NewValue: call.bind_string(i, bytes(g.value, "VALUE")); break;
        case SearchText: call.bind_string(i, bytes(g.search, "SEARCH")); break;
        case NewDelimiter: call.bind_string(i, bytes(g.new_delimiter, "-r")); break;
        case Set: call.bind_string(i, bytes(g.set, "SET")); break;
        case FromSet: call.bind_string(i, bytes(g.from, "FROM")); break;
        case ToSet: call.bind_string(i, bytes(g.to, "TO")); break;
        case Width: call.bind_int16(i, parse_int16(g.width, "-w")); break;
        case Fill: call.bind_string(i, bytes(g.fill, "-f")); break;
        }
    }
    // Owns the converted bytes while run_stream works on a view of them, so it has to outlive that
    // call.
    std::optional<std::string> text;
    if (g.text_option->count() > 0) text = bytes(g.text, "TEXT");
    Output out(STDOUT_FILENO);
    run_stream(call, input, text ? std::optional<std::string_view>(*text) : std::nullopt, STDIN_FILENO, out);
    // Results may still be held in out when the stream ends, so the last write is made and checked
    // here; without the check a full disk would look like success.
    if (!out.flush()) usage_error(std::string("cannot write standard output: ") + std::strerror(out.error()));
}

}  // namespace

// Only registers the commands; an export is called when CLI11 has parsed the command line and
// invokes the chosen subcommand's callback.
void add_field_and_text_commands(CLI::App &app) {
    CLI::App *field = app.add_subcommand("field", "Delimited fields: get, put, insert, remove, count, find ...");
    CLI::App *text = app.add_subcommand("text", "Text: trim, proper case, reverse, justify, strip, keep, translate");
    field->require_subcommand(1);
    text->require_subcommand(1);
    const std::string lines = "Without TEXT, every line of standard input is a TEXT and gives one line of output.\n";
    field->footer(lines + example("tallow field get -d , -n 2 < examples/planets.csv", ""));
    text->footer(lines + example("tallow text proper < names.txt", ""));
    for (const StreamCommand &c : kCommands) {
        // The string_view compares characters; == on two const char pointers would compare
        // addresses.
        CLI::App *group = std::string_view(c.group) == "field" ? field : text;
        CLI::App *sub = group->add_subcommand(c.name, std::string(c.summary) + " (" + c.export_name + ")");
        // Each command gets its own Given on the heap: the options added next refer to its
        // members, and the callback's copy of the pointer keeps it alive after this iteration.
        auto given = std::make_shared<Given>();
        add_arguments(sub, c, *given);
        sub->footer(example(c.example, c.prints));
        // The reference capture of c refers to the row in kCommands, not to something local to the
        // loop, so it stays valid after this function returns.
        sub->callback([&c, given] { run(c, *given); });
    }
}

}  // namespace tallow::cli
