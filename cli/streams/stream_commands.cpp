// The field and text commands: each runs one DS_ or US_ operation on every line of its
// input files (standard input for "-" or none), or on one string given with --text. A
// command is one row of the table below: its operation, the arguments it takes, its help.

#include <charconv>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/arguments.h"
#include "cli/call/bound_call.h"
#include "cli/commands.h"
#include "cli/failure.h"
#include "cli/numbers.h"
#include "cli/output/output_file.h"
#include "cli/streams/csv_stream.h"
#include "cli/streams/line_op.h"
#include "cli/streams/stream.h"
#include "tallow11/tallow11.hpp"

namespace tallow::cli {
namespace {

// What a command takes besides the common options (-e, --text, --threads, FILE...).
enum class Takes {
    Delimiter,    // -d DELIM
    FieldList,    // -n LIST (field get)
    FieldNo,      // -n N
    Occurrence,   // -n N
    Position,     // -p POS
    StartField,   // -s START
    Mode,         // -m MATCH and -i
    OutputDelim,  // --output-delimiter STR
    Value,        // VALUE, before the files
    Search,       // TEXT, before the files
    NewDelim,     // -r NEW
    Set,          // SET, before the files
    FromTo,       // FROM TO, before the files
    Width,        // -w WIDTH
    Fill,         // -f FILL
    Records,      // --csv and --header
    Utf8,         // -u (the text commands take it too)
};

// One row of kCommands. add_stream_command turns a row into a subcommand, and the parsed options
// and the row together make the StreamJob that run executes.
struct StreamCommand {
    const char *group;
    const char *name;
    // Picks the operation at run time and, through is_text, decides whether the command also gets
    // the column, record and UTF-8 options that the text commands share.
    StreamKind kind;
    // Shown in the help after the summary, and passed to require_export by run before the output
    // is opened.
    const char *export_name;
    const char *summary;
    const char *example;
    // What the example prints. It goes with the example into the help footer, so a change in a
    // command's results has to be made here too.
    const char *prints;
    // The order matters for positionals: add_arguments declares them in this order, and CLI11
    // fills them in the order of declaration.
    std::vector<Takes> takes;
};

using enum Takes;

// Rows are found by group and name and run by kind, so their order shapes only the help listing.
// The samples can be traced by hand: for field tell, byte 3 of 'ab,cd' is the comma ending field
// 1, hence -1; for text cjust, width 5 less 2 bytes of text leaves 3 fill bytes, one on the left
// and two on the right.
const StreamCommand kCommands[] = {
    {"field", "get", StreamKind::Get, "DS_GETFIELD", "Print the fields in LIST of each line",
     "tallow field get -d , -n 1,3 --text 'a,b,c'", "a,c", {Delimiter, FieldList, OutputDelim, Records}},
    {"field", "put", StreamKind::Put, "DS_PUTFIELD", "Replace field N of each line with VALUE",
     "tallow field put -d , -n 2 X --text 'a,b,c'", "a,X,c", {Delimiter, FieldNo, Value, Records}},
    {"field", "insert", StreamKind::Insert, "DS_INSERTFIELD", "Insert VALUE as field N of each line (N < 1 appends)",
     "tallow field insert -d , -n 2 X --text 'a,b,c'", "a,X,b,c", {Delimiter, FieldNo, Value, Records}},
    {"field", "remove", StreamKind::Remove, "DS_REMOVEFIELD", "Remove field N and one delimiter from each line",
     "tallow field remove -d , -n 2 --text 'a,b,c'", "a,c", {Delimiter, FieldNo, Records}},
    {"field", "count", StreamKind::Count, "DS_COUNTFIELDS", "Count the fields of each line",
     "tallow field count -d , --text 'a,b,c'", "3", {Delimiter, Records}},
    {"field", "dlms", StreamKind::Dlms, "DS_COUNTDLMS", "Count the delimiters of each line",
     "tallow field dlms -d , --text 'a,b,c'", "2", {Delimiter}},
    {"field", "finddlm", StreamKind::FindDlm, "DS_FINDDLM",
     "Print the position (from 1) of delimiter N of each line; 0 when there is none",
     "tallow field finddlm -d , -n 2 --text 'a,b,c'", "4", {Delimiter, Occurrence, Utf8}},
    {"field", "tell", StreamKind::Tell, "DS_TELLFIELD",
     "Print the number of the field holding byte POS (character POS with -u); minus it on the delimiter ending it; 0 outside",
     "tallow field tell -d , -p 3 --text 'ab,cd'", "-1", {Delimiter, Position, Utf8}},
    {"field", "find", StreamKind::Find, "DS_FINDFIELD",
     "Print the number of the first field from START that matches TEXT; 0 for none",
     "tallow field find -d , -m prefix -i BAN --text 'apple,banana'", "2", {Delimiter, StartField, Mode, Search}},
    {"field", "replace", StreamKind::Replace, "DS_REPLACEDLMS", "Replace every delimiter with NEW",
     "tallow field replace -d , -r ';' --text 'a,b,c'", "a;b;c", {Delimiter, NewDelim}},
    {"text", "trim", StreamKind::Trim, "US_TRIM", "Remove spaces at both ends and collapse runs of spaces",
     "tallow text trim --text '  a   b  '", "a b", {}},
    {"text", "proper", StreamKind::Proper, "US_PROPER", "Put words into proper case",
     "tallow text proper -d , -n 2 --text 'x,hELLO wORLD'", "x,Hello World", {}},
    {"text", "reverse", StreamKind::Reverse, "US_REVERSE", "Reverse the bytes", "tallow text reverse --text abc",
     "cba", {}},
    {"text", "ljust", StreamKind::LJust, "US_LJUSTIFY", "Set the text at the left of a field WIDTH bytes wide",
     "tallow text ljust -w 5 -f '*' --text ab", "ab***", {Width, Fill}},
    {"text", "rjust", StreamKind::RJust, "US_RJUSTIFY", "Set the text at the right of a field WIDTH bytes wide",
     "tallow text rjust -w 5 -f 0 --text 42", "00042", {Width, Fill}},
    {"text", "cjust", StreamKind::CJust, "US_CJUSTIFY", "Centre the text in a field WIDTH bytes wide",
     "tallow text cjust -w 5 -f '*' --text ab", "*ab**", {Width, Fill}},
    {"text", "stripout", StreamKind::StripOut, "US_STRIPOUT", "Remove every byte that is in SET",
     "tallow text stripout - --text 555-0199", "5550199", {Set}},
    {"text", "leaveonly", StreamKind::LeaveOnly, "US_LEAVEONLY", "Keep only the bytes that are in SET",
     "tallow text leaveonly 0123456789 --text 'tel: 555-0199'", "5550199", {Set}},
    {"text", "translate", StreamKind::Translate, "US_TRANSLATE",
     "Replace each byte of FROM with the byte at its place in TO (as many bytes)",
     "tallow text translate abc xyz --text aabbcc", "xxyyzz", {FromTo}},
};

// What the options and positionals of one command hold once parsed.
struct Given {
    // Numbers are kept as text here and converted in job_of or threads_of, so a bad one is
    // reported under the name of its own option.
    bool escapes = false;
    std::string delimiter = "\t";
    // The start field and the match type carry defaults because their options are optional; list,
    // number and position stay empty until their option is given.
    std::string list, number, position, start = "1", match = "whole", output_delimiter;
    bool ignore_case = false;
    bool csv = false, header = false, utf8 = false;
    // The value member serves VALUE, TEXT and SET alike. That works because no row of the table
    // takes more than one of the three.
    std::string value, new_delimiter, width, fill, from, to;
    std::string text;
    std::string threads;
    std::string output;
    std::vector<std::string> files;
    // Kept so that count() can tell an option left out from one given its default value. A pointer
    // stays null when the command lacks the option: list_option is set for the text commands and
    // field get, output_option for field get alone. Test the command's kind or arguments before
    // using one.
    CLI::Option *delimiter_option = nullptr, *list_option = nullptr, *output_option = nullptr,
                *text_option = nullptr, *threads_option = nullptr;
};

// --csv and --header.
void add_record_flags(CLI::App *sub, Given &g) {
    sub->add_flag("--csv", g.csv,
                  "Read CSV records (quoted fields, which may span lines) split by -d (default ','), and write them "
                  "quoted as needed");
    sub->add_flag("--header", g.header,
                  "The first line (record) of each input names the fields: -n may name them, and the header is "
                  "written first");
}

// -u and --utf8.
void add_utf8_flag(CLI::App *sub, Given &g) {
    sub->add_flag("-u,--utf8", g.utf8,
                  "Work on UTF-8 characters, not bytes (widths, positions and sets count characters); a line that is "
                  "not valid UTF-8 is written unchanged, reported, and the run ends with status 1");
}

// Adds the options and positionals of command `c`: its own arguments, positionals first,
// then FILE... .
void add_arguments(CLI::App *sub, const StreamCommand &c, Given &g) {
    // CLI11 keeps references to the members of g and writes to them while parsing, so g must
    // outlive sub's parse. The callers ensure this by holding it in a shared_ptr.
    add_escapes_flag(sub, g.escapes);
    // The text commands share these options, so their rows list only what is particular to them.
    // Adding Delimiter, Records or Utf8 to a text row would declare the same option twice on one
    // subcommand, which CLI11 refuses.
    const bool text = is_text(c.kind);
    if (text) {
        g.delimiter_option = sub->add_option("-d,--delimiter", g.delimiter, "With -n: the delimiter of the columns (default: a tab)")
                                 ->type_name("DELIM");
        // There is no -f alias here, unlike in field get, because the justify commands use -f for
        // the fill byte.
        g.list_option = sub->add_option("-n,--fields", g.list, "Apply to these fields of each line only, keeping the rest (a LIST as field get takes)")
                            ->type_name("LIST");
        add_record_flags(sub, g);
        add_utf8_flag(sub, g);
    }
    for (Takes t : c.takes) {
        switch (t) {
        case Delimiter: g.delimiter_option = sub->add_option("-d,--delimiter", g.delimiter, "The delimiter string (default: a tab)")->type_name("DELIM"); break;
        case FieldList:
            g.list_option = sub->add_option("-n,-f,--fields", g.list,
                                            "The fields (-f as cut writes it): 3, 1,3, 2-4, 3- (3 to the last), -2 (1 to 2), L (the last), L2 (the one before), any mix")
                                ->type_name("LIST")
                                ->required();
            break;
        case FieldNo: sub->add_option("-n,--field", g.number, "The field number, from 1")->type_name("N")->required(); break;
        case Occurrence: sub->add_option("-n,--occurrence", g.number, "The delimiter's number, from 1")->type_name("N")->required(); break;
        case Position: sub->add_option("-p,--position", g.position, "The byte position (with -u: the character's), from 1")->type_name("POS")->required(); break;
        case StartField: sub->add_option("-s,--start", g.start, "The first field to test (default 1)")->type_name("START"); break;
        // Any word is accepted at this point; mode_of checks it when the job is built.
        case Mode:
            sub->add_option("-m,--match", g.match, "whole (default), prefix or contains")->type_name("MATCH");
            sub->add_flag("-i,--ignore-case", g.ignore_case, "Letters A-Z match a-z");
            break;
        case OutputDelim:
            g.output_option = sub->add_option("--output-delimiter", g.output_delimiter, "Join the fields with STR (default: the delimiter)")
                                  ->type_name("STR");
            break;
        // The empty type name keeps CLI11's own type label from being printed next to the
        // positional in the help.
        case Value: sub->add_option("VALUE", g.value, "The new field's text")->type_name("")->required(); break;
        case Search: sub->add_option("TEXT", g.value, "The text to look for")->type_name("")->required(); break;
        case NewDelim: sub->add_option("-r,--new-delimiter", g.new_delimiter, "The delimiter put in place of each")->type_name("NEW")->required(); break;
        case Set: sub->add_option("SET", g.value, "The bytes of the set")->type_name("")->required(); break;
        // One entry of the row stands for two positionals, declared in the order the user types
        // them.
        case FromTo:
            sub->add_option("FROM", g.from, "The bytes to replace")->type_name("")->required();
            sub->add_option("TO", g.to, "Their replacements, as many bytes")->type_name("")->required();
            break;
        case Width: sub->add_option("-w,--width", g.width, "The field width (a negative width counts as positive)")->type_name("WIDTH")->required(); break;
        case Fill: sub->add_option("-f,--fill", g.fill, "The fill byte: the first byte of FILL (default: a space)")->type_name("FILL"); break;
        case Records: add_record_flags(sub, g); break;
        case Utf8: add_utf8_flag(sub, g); break;
        }
    }
    g.text_option = sub->add_option("-t,--text", g.text, "Work on TEXT itself, not on lines of files")->type_name("TEXT");
    add_output_option(sub, g.output,
                      "Write the lines to FILE, replacing it only once the run has succeeded (default: standard output)");
    g.threads_option = sub->add_option("--threads", g.threads, "Split the lines over N threads (default: by the input's size)")->type_name("N");
    // FILE takes any number of values, so it is declared after the command's own positionals. In
    // "field put -d , -n 2 X a.txt" the X goes to VALUE and a.txt to FILE.
    sub->add_option("FILE", g.files, "Input files; - or none for standard input")->type_name("");
}

// A string argument as its bytes, at most as long as a host string.
std::string bytes_of(const std::string &text, bool escapes, std::string_view what) {
    // The limit applies to the converted bytes and not to the text as typed, so with escapes on,
    // an argument longer than the limit on the command line may still fit.
    std::string bytes = argument_bytes(text, escapes, what);
    if (bytes.size() > kMaxLine)
        usage_error(std::string(what) + " has " + std::to_string(bytes.size()) + " bytes; a host string holds at most 65535");
    return bytes;
}

// The export's mode number for a match type and the case flag.
int mode_of(const Given &g) {
    // The match type takes the low two bits (1 to 3) and ignore-case adds 4, so the two combine
    // without overlap: "-m prefix -i" gives 2 | 4 = 6, and the defaults give 1.
    int type = 0;
    if (g.match == "whole") type = 1;
    else if (g.match == "prefix") type = 2;
    else if (g.match == "contains") type = 3;
    else usage_error("bad match type '" + g.match + "' for -m/--match: whole, prefix or contains");
    return type | (g.ignore_case ? 4 : 0);
}

// Whether `text` reads as a field number (an optional sign and digits), not a name.
bool is_field_number(const std::string &text) {
    // Skips one sign and then needs at least one digit and nothing else. "-1" and "+3" are
    // numbers; "", "-" and "2nd" are not, and with --header job_of takes those as names. A header
    // name made of digits alone, such as "2024", is therefore read as a field number.
    std::size_t at = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    return at < text.size() && text.find_first_not_of("0123456789", at) == std::string::npos;
}

// The name of the string argument that `job.text` holds for command `c`.
const char *text_argument(const StreamCommand &c) {
    // Used just for the wording of UTF-8 errors. Among the commands that accept -u, those that
    // fill job.text take a set, a FROM or a fill, so the first match names what the user typed.
    for (Takes t : c.takes) {
        if (t == Set) return "SET";
        if (t == FromTo) return "FROM";
        if (t == Fill) return "-f";
    }
    return "TEXT";
}

// A job on UTF-8 characters (-u): its string arguments must be valid UTF-8, and the sets
// of translate pair characters. Usage errors otherwise; --csv and --header take bytes.
void utf8_job(const StreamCommand &c, StreamJob &job) {
    // Stops at the first invalid byte and reports its offset counted from 0 in the converted
    // argument, unlike the positions of field tell and finddlm, which count from 1.
    auto check = [](const std::string &bytes, const char *what) {
        std::size_t bad = tallow::utf8::find_invalid(bytes);
        if (bad != std::string::npos)
            usage_error(std::string(what) + " is not valid UTF-8 at byte offset " + std::to_string(bad));
    };
    check(job.delimiter, "-d");
    check(job.text, text_argument(c));
    check(job.to, "TO");
    // The lengths are counted after both strings have passed the check. A two-byte "é" as FROM
    // pairs with a one-byte "e" as TO, since each is one character; a comparison of byte sizes
    // would refuse that pair.
    if (c.kind == StreamKind::Translate) {
        std::size_t from = tallow::utf8::length(job.text), to = tallow::utf8::length(job.to);
        if (from != to)
            usage_error("FROM has " + std::to_string(from) + " characters and TO " + std::to_string(to) +
                        ": translate pairs each character of FROM with one of TO");
    }
    job.utf8 = true;
}

// The command's operation as given on the command line; usage errors for what does not
// make one.
StreamJob job_of(const StreamCommand &c, const Given &g) {
    StreamJob job;
    job.kind = c.kind;
    // Converts with the command's escape setting, so each string argument below follows the same
    // rules and the same length limit.
    auto bytes = [&](const std::string &text, const char *what) { return bytes_of(text, g.escapes, what); };
    job.delimiter = bytes(g.delimiter, "-d");
    job.csv = g.csv;
    job.header = g.header;
    if (job.csv) {
        // Given starts with a tab as delimiter, so its value can't show whether -d was typed; the
        // option's count can. An explicit tab is kept for CSV, and only a missing -d becomes a
        // comma.
        if (g.delimiter_option->count() == 0) job.delimiter = ",";
        // Checked after the default has been put in, so csv_delimiter sees the delimiter the run
        // will use.
        csv_delimiter(job.delimiter, "-d");
    }
    if (is_text(c.kind)) {
        // For a text command, -n is what turns on column mode. Without it the operation applies to
        // the whole line, or to the CSV record's fields when --csv is given.
        job.columns = g.list_option->count() > 0;
        // Outside CSV a delimiter without a field list would have no effect on a text command, so
        // it is refused instead of being silently ignored.
        if (!job.columns && !job.csv && g.delimiter_option->count() > 0)
            usage_error(std::string("text ") + c.name + ": -d DELIM needs -n LIST, the fields to apply to");
        // A header names fields, so there must be something that splits the line into them: CSV,
        // or a delimiter with a list.
        if (job.header && !job.csv && !job.columns)
            usage_error(std::string("text ") + c.name + ": --header needs --csv or -d DELIM -n LIST");
    }
    if (job.header) job.list = g.list;  // may name fields: read once the header is
    // Without a header the list can hold only numbers, so it is parsed now and a bad one fails
    // before any input is read. FieldList here is the class although using enum brings in an
    // enumerator of that name: lookup of a name before :: passes over enumerators.
    if ((job.columns || c.kind == StreamKind::Get) && !job.header) job.fields = FieldList::parse(g.list, "-n");
    for (Takes t : c.takes) {
        switch (t) {
        case FieldNo:
            // Put, insert and remove take a single field. A name goes into job.list to be resolved
            // once the header is read, while a number is parsed at once even with --header and
            // leaves job.list empty.
            if (job.header && !is_field_number(g.number)) job.list = g.number;  // a name, read with the header
            else job.number = parse_int16(g.number, "-n");
            break;
        case Occurrence: job.number = parse_int16(g.number, "-n"); break;
        // Positions are parsed as 32-bit numbers because a line may hold up to 65535 bytes, past
        // the 32767 that a signed 16-bit number reaches.
        case Position: job.number = parse_int32(g.position, "-p"); break;
        case StartField: job.number = parse_int16(g.start, "-s"); break;
        case Mode: job.mode = mode_of(g); break;
        case OutputDelim:
            // Left unset when the option is absent, which means joining with the delimiter. An
            // empty STR that was given is a different case, so the test is on the count and not on
            // the string.
            if (g.output_option->count() > 0) job.output_delimiter = bytes(g.output_delimiter, "--output-delimiter");
            if (job.csv && job.output_delimiter) csv_delimiter(*job.output_delimiter, "--output-delimiter");
            break;
        case Value: job.text = bytes(g.value, "VALUE"); break;
        case Search: job.text = bytes(g.value, "TEXT"); break;
        case Set: job.text = bytes(g.value, "SET"); break;
        case NewDelim: job.text = bytes(g.new_delimiter, "-r"); break;
        case FromTo:
            job.text = bytes(g.from, "FROM");
            job.to = bytes(g.to, "TO");
            // With -u the byte sizes may rightly differ, so the comparison is left to utf8_job,
            // which counts characters.
            if (!g.utf8 && job.text.size() != job.to.size())
                usage_error("FROM has " + std::to_string(job.text.size()) + " bytes and TO " +
                            std::to_string(job.to.size()) + ": translate pairs each byte of FROM with one of TO");
            break;
        case Width: job.number = parse_int16(g.width, "-w"); break;
        case Fill: job.text = bytes(g.fill, "-f"); break;
        // Nothing is left to do for these: their options were read above or are read just below.
        // Listing them instead of using a default lets a compiler warn when a new Takes value has
        // no case.
        case Delimiter:
        case FieldList:
        case Records:
        case Utf8: break;
        }
    }
    // Has to follow the loop, because it checks the delimiter, text and TO strings that the steps
    // above filled in.
    if (g.utf8) utf8_job(c, job);
    return job;
}

// The number of threads --threads asks for; 0 when it is not given.
unsigned threads_of(const Given &g) {
    // 0 can't clash with a user's choice, as an explicit 0 is refused below.
    if (g.threads_option->count() == 0) return 0;
    long n = 0;
    // from_chars skips no spaces and takes no plus sign, and comparing end with the end of the
    // string refuses trailing characters. So "8" passes while " 8", "+8" and "8x" are usage
    // errors.
    auto [end, error] = std::from_chars(g.threads.data(), g.threads.data() + g.threads.size(), n);
    if (error != std::errc() || end != g.threads.data() + g.threads.size() || n < 1 || n > 256)
        usage_error("bad number '" + g.threads + "' for --threads: a whole number from 1 to 256");
    return static_cast<unsigned>(n);
}

// Three ways lead to the output: run_records when the input is CSV or has a header, a single
// operation for a plain --text, and run_engine for plain lines. They share one StreamReport, and
// the exit status is settled from it at the end.
void run(const StreamCommand &c, const Given &g) {
    // The job, the thread count and the text-or-files choice are all checked before OutputFile is
    // made, so a mistake on the command line is reported before any output is set up.
    const StreamJob job = job_of(c, g);
    const unsigned threads = threads_of(g);
    if (g.text_option->count() > 0 && !g.files.empty())
        usage_error(std::string(c.group) + " " + c.name + ": give --text or files, not both");
    // the export must be in this build; the fast path runs the same function
    require_export(c.export_name);
    OutputFile output(g.output);
    Output &out = output.out();
    StreamReport report;
    if (job.csv || job.header) {
        // records that may span lines, or a header first: read from the start of each input
        std::vector<StreamInput> inputs;
        // Each file name becomes one input, in the order given. With no names, "-" is put in so
        // that standard input is read.
        for (const std::string &f : g.files) inputs.push_back({f});
        if (inputs.empty()) inputs.push_back({"-"});
        std::string text;
        if (g.text_option->count() > 0) text = bytes_of(g.text, g.escapes, "--text");
        // The text is passed by pointer, null when --text is absent, so an empty TEXT is still
        // told apart from no TEXT at all.
        run_records(job, inputs, g.text_option->count() > 0 ? &text : nullptr, out, report, threads);
    } else if (g.text_option->count() > 0) {
        std::string text = bytes_of(g.text, g.escapes, "--text");
        OutBytes result;
        // One operation is applied once on this thread, so a --threads value is checked but has no
        // effect here.
        std::unique_ptr<LineOp> op = make_fast_op(job);
        if (!op->apply(text, result)) {
            // Only counted and reported at this point. The failure is thrown further down, after
            // the output has been written and flushed.
            ++report.too_long;
            report.say("the result for --text is longer than 65535 bytes, more than a host string holds");
        } else if (std::size_t bad = op->not_utf8(); bad != std::string_view::npos) {
            ++report.not_utf8;
            report.say("--text: not valid UTF-8 at byte offset " + std::to_string(bad) + "; it is written unchanged");
        }
        // The operation's result carries no line end, so it is added here and TEXT prints as one
        // line. This is done in the two reported cases as well.
        result.put('\n');
        out.write(result.view());
    } else {
        std::vector<StreamInput> inputs;
        for (const std::string &f : g.files) inputs.push_back({f});
        if (inputs.empty()) inputs.push_back({"-"});
        // The engine receives a factory and not a finished operation, so it can make as many as it
        // needs. The lambda holds job by reference, which is valid because job lives until run
        // returns.
        run_engine([&job] { return make_fast_op(job); }, inputs, out, report, threads);
    }
    // Output is buffered, so a write error may show up only at this flush. It is tested before the
    // record failures below and therefore takes precedence over them.
    if (is_standard_stream(g.output) && !out.flush())
        usage_error(std::string("cannot write standard output: ") + std::strerror(out.error()));
    // A failed run leaves the file of -o as it was: its new file is removed, not renamed.
    if (report.unreadable) throw Failure{kExitUsage, ""};
    // An unreadable input has been dealt with above, so when both kinds of trouble occur the
    // status is kExitUsage and not kExitRecord.
    if (report.too_long > 0 || report.not_utf8 > 0) throw Failure{kExitRecord, ""};
    output.commit();
}

// field names: the header's names, numbered.
void add_names_command(CLI::App *field) {
    CLI::App *sub = field->add_subcommand("names", "Print the names in the first line (the header) of each FILE, numbered");
    // The options refer to members of this object and the callback reads them after parsing. The
    // shared_ptr captured by the callback keeps it alive until then.
    auto g = std::make_shared<Given>();
    add_escapes_flag(sub, g->escapes);
    g->delimiter_option = sub->add_option("-d,--delimiter", g->delimiter, "The delimiter (default: a tab; ',' with --csv)")
                              ->type_name("DELIM");
    sub->add_flag("--csv", g->csv, "The header is a CSV record");
    sub->add_option("-o,--output", g->output,
                    "Write the names to FILE, replacing it only once the run has succeeded (default: standard output)")
        ->type_name("FILE");
    sub->add_option("FILE", g->files, "Input files; - or none for standard input")->type_name("");
    sub->footer(example("tallow field names --csv examples/planets.csv", ""));
    sub->callback([g] {
        // Only the delimiter and the CSV flag are filled in; the rest of the job keeps its
        // defaults, as print_names is not given a list or a number.
        StreamJob job;
        job.csv = g->csv;
        job.delimiter = bytes_of(g->delimiter, g->escapes, "-d");
        // The same rule as in job_of: the comma replaces the tab only when -d was not typed.
        if (job.csv && g->delimiter_option->count() == 0) job.delimiter = ",";
        if (job.csv) csv_delimiter(job.delimiter, "-d");
        std::vector<StreamInput> inputs;
        for (const std::string &f : g->files) inputs.push_back({f});
        if (inputs.empty()) inputs.push_back({"-"});
        OutputFile output(g->output);
        Output &out = output.out();
        StreamReport report;
        print_names(job, inputs, out, report);
        if (is_standard_stream(g->output) && !out.flush())
            usage_error(std::string("cannot write standard output: ") + std::strerror(out.error()));
        if (report.unreadable) throw Failure{kExitUsage, ""};
        output.commit();
    });
}

}  // namespace

namespace {

// The groups, with their footers; either may be left out.
struct Groups {
    CLI::App *field = nullptr;
    CLI::App *text = nullptr;
};

// A group that isn't asked for stays null in the result, so a caller may use only the members it
// requested.
Groups add_groups(CLI::App &app, bool field, bool text) {
    const std::string files = "Each command reads every line of its FILEs (standard input for - or none) and\n"
                              "writes one line for each; --text TEXT works on TEXT instead.\n";
    Groups g;
    if (field) {
        g.field = app.add_subcommand("field", "Delimited fields: get, put, insert, remove, count, find ...");
        // Naming the group without one of its commands is then a parse error.
        g.field->require_subcommand(1);
        g.field->footer(files + example("tallow field get -d , -n 2 examples/planets.csv", ""));
    }
    if (text) {
        g.text = app.add_subcommand("text", "Text: trim, proper case, reverse, justify, strip, keep, translate");
        g.text->require_subcommand(1);
        g.text->footer(files + "With -d DELIM -n LIST a command changes only those fields of each line.\n" +
                       example("tallow text proper -d , -n 1 examples/planets.csv", ""));
    }
    return g;
}

void add_stream_command(CLI::App *group, const StreamCommand &c) {
    CLI::App *sub = group->add_subcommand(c.name, std::string(c.summary) + " (" + c.export_name + ")");
    auto given = std::make_shared<Given>();
    add_arguments(sub, c, *given);
    sub->footer(example(c.example, c.prints));
    // The row is captured by reference, which holds because kCommands has static storage. The
    // options are shared by pointer, since this function returns before the parse fills them.
    sub->callback([&c, given] { run(c, *given); });
}

}  // namespace

void add_field_and_text_commands(CLI::App &app) {
    Groups g = add_groups(app, true, true);
    add_names_command(g.field);
    // The group is compared as a string_view because comparing two char pointers would compare
    // addresses. A row whose group is not "field" goes to text, so a third group would need its
    // own branch here.
    for (const StreamCommand &c : kCommands) add_stream_command(std::string_view(c.group) == "field" ? g.field : g.text, c);
}

// Registers just the command that is named, which spares building the options of all the others.
// The command ends up in the same place in the tree as with the full registration.
void add_field_or_text_command(CLI::App &app, std::string_view group, std::string_view name) {
    if (group == "field" && name == "names") {
        add_names_command(add_groups(app, true, false).field);
        return;
    }
    for (const StreamCommand &c : kCommands) {
        if (group != c.group || name != c.name) continue;
        Groups g = add_groups(app, group == "field", group == "text");
        add_stream_command(group == "field" ? g.field : g.text, c);
        return;
    }
    // No row matched, for instance because a name is misspelt or empty. Registering everything
    // lets the parser answer with the complete set of commands.
    add_field_and_text_commands(app);
}

}  // namespace tallow::cli
