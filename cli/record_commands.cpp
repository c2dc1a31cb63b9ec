// The record commands: record strings packed from values and unpacked into them
// (SS_STOREALL, SS_FETCHALL), one item fetched or stored (SS_FETCHITEM, SS_STOREITEM),
// and a record string drawn for a person.
#include <unistd.h>

#include <cstring>
#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

#include "cli/arguments.h"
#include "cli/bound_call.h"
#include "cli/commands.h"
#include "cli/failure.h"
#include "cli/host_record.h"
#include "cli/item_value.h"
#include "cli/line_io.h"
#include "cli/numbers.h"
#include "cli/record_io.h"
#include "cli/record_picture.h"
#include "cli/record_layout.h"

namespace tallow::cli {
namespace {

// What the command line gave, shared by all five commands; each fills only the fields that
// add_arguments registers for it. The strings hold the raw arguments: the commands resolve escapes
// and parse numbers themselves. An empty file or output means standard input or output.
struct Given {
    bool escapes = false;
    bool json = false;
    std::string tmpl, item, value, file, output;
    std::vector<std::string> values;
};

void warn(const std::string &message) {
    std::string line = "tallow: warning: " + message + "\n";
    // The result is dropped, so a warning that cannot be written does not change how the command
    // ends.
    [[maybe_unused]] ssize_t ignored = ::write(STDERR_FILENO, line.data(), line.size());
}

void write_text(std::string_view text) {
    Output out(STDOUT_FILENO);
    out.write(text);
    // Errors are looked for once, at the flush, so that output lost to a full disk or a closed
    // pipe is reported.
    if (!out.flush()) usage_error(std::string("cannot write standard output: ") + std::strerror(out.error()));
}

// The JSON of one item: its number, type and value; a string that is not UTF-8 text
// goes as "hex", its bytes in hex, since JSON strings hold only text.
nlohmann::json json_item(std::uint32_t number, const ItemType &type, const std::string &bytes) {
    nlohmann::json item = {{"item", number}, {"type", type.text()}};
    nlohmann::json value = json_value(type, bytes);
    // Building a JSON string does not check its encoding, but dump() does, and throws type_error
    // on bytes that are not UTF-8. The trial dump here keeps that exception out of the caller's
    // final dump.
    try {
        (void)value.dump();
        // Set only after the trial has passed, so an item carries either "value" or "hex", never
        // both.
        item["value"] = std::move(value);
    } catch (const nlohmann::json::type_error &) {
        item["hex"] = hex_of(bytes);
    }
    return item;
}

// Where a template with a fault stops, for messages: " (it stops at ...)", or nothing.
std::string stops_at(const TemplateScan &scan) {
    if (!scan.fault) return "";
    // fault_at counts from 0 and the message from 1: a fault_at of 4 is shown as position 5.
    return " (it stops at " + scan.fault_reason + " at position " + std::to_string(scan.fault_at + 1) + ")";
}

// The item number of -n, and its type in the template; a usage error when the template
// has no such item.
std::pair<std::int16_t, ItemType> item_of(const TemplateScan &scan, const std::string &text) {
    std::int16_t number = parse_int16(text, "-n");
    // Must come before the cast below, which would turn -1 into 4294967295.
    if (number < 1) usage_error("-n " + text + ": items are numbered from 1");
    std::optional<ItemType> type = item_type(scan, static_cast<std::uint32_t>(number));
    // The dereference after this line relies on usage_error not returning.
    if (!type) usage_error("the template has no item " + text + stops_at(scan));
    return {number, *type};
}

// True when item `number` lies wholly inside `record`, so that an item function that
// returned success did reach it.
bool reached(const TemplateScan &scan, std::string_view record, std::int16_t number) {
    RecordWalk walk = walk_record(scan, record);
    // The walk lists the items it found in order, so item 3 was reached only if at least three are
    // listed.
    return walk.items.size() >= static_cast<std::size_t>(number);
}

// Binds the item functions' first four arguments: record, template, item number and
// the one-byte type code of the item.
void bind_item(BoundCall &call, HostString record, const std::string &tmpl, std::int16_t number, const ItemType &type) {
    // Argument 4, the value, is left to the caller, because it is an address for a numeric item
    // and a string handle for a string.
    call.bind_handle(0, record);
    call.bind_string(1, tmpl);
    call.bind_int16(2, number);
    call.bind_string(3, std::string(1, static_cast<char>(type.code)));
}

// Encodes each argument to the bytes of its item's type, then has SS_STOREALL build the record
// from host memory. Nothing is written until that call has returned 0.
void pack(const Given &g) {
    std::string tmpl = argument_bytes(g.tmpl, g.escapes, "-t");
    TemplateScan scan = scan_template(tmpl, TemplateEnd::FirstZero);
    HostLayout layout = lay_out_host_record(scan);
    // The loop below takes one given value per laid-out value without checking bounds, so the
    // counts must agree first. A template cut short by a fault lays out fewer values, which is why
    // the message says where it stops.
    if (g.values.size() != layout.values)
        usage_error("the template lays out " + std::to_string(layout.values) +
                    (layout.values == 1 ? " value; " : " values; ") + std::to_string(g.values.size()) + " given" +
                    stops_at(scan));
    std::vector<std::string> values;
    values.reserve(g.values.size());
    for (const HostRun &run : layout.runs)
        for (std::uint32_t k = 0; k < run.values(); ++k) {
            // Names the value in error messages by its item number: in a run whose first_item is
            // 2, k = 1 is "item 3".
            std::string what = "item " + std::to_string(run.first_item + k);
            // values.size() is also the index of the next argument, since each pass adds exactly
            // one value.
            values.push_back(encode_value(run.type, argument_bytes(g.values[values.size()], g.escapes, what), what));
        }
    HostRecord host(layout);
    host.store(values);
    OwnedString record = new_variable("");
    if (int rc = store_all(host, tmpl, record.get()); rc != 0) record_error("SS_STOREALL", rc);
    write_record(g.output, record.bytes());
}

// Fetches the whole record in one call, then walks the same bytes separately to learn how much of
// the record the template really covered.
void unpack(const Given &g) {
    std::string tmpl = argument_bytes(g.tmpl, g.escapes, "-t");
    std::string bytes = read_record(g.file);
    TemplateScan scan = scan_template(tmpl, TemplateEnd::FirstZero);
    HostLayout layout = lay_out_host_record(scan);
    HostRecord host(layout);
    // Has to come before fetch_all, which fills this host record.
    host.prepare_fetch();
    if (int rc = fetch_all(bytes, tmpl, host); rc != 0) record_error("SS_FETCHALL", rc);
    std::vector<std::string> values = host.values();

    // A zero return code does not show that every item was present, so the walk's count is
    // compared with the layout's. Too few items only warns, and the output still has an entry for
    // each item.
    RecordWalk walk = walk_record(scan, bytes);
    if (walk.items.size() < layout.values)
        warn("the record string holds " + std::to_string(walk.items.size()) + " of the template's " +
             std::to_string(layout.values) + " items; the rest were not fetched and show as empty");
    else if (walk.end < bytes.size())
        warn(bytes.size() - walk.end == 1 ? "1 byte after the last item is not described by the template"
                                          : std::to_string(bytes.size() - walk.end) +
                                                " bytes after the last item are not described by the template");

    // Only one of the two is filled, depending on --json. Output is collected and written after
    // the loop, so a failure while formatting an item leaves no partial listing.
    std::string text;
    nlohmann::json items = nlohmann::json::array();
    for (const HostRun &run : layout.runs)
        for (std::uint32_t k = 0; k < run.values(); ++k) {
            std::uint32_t number = run.first_item + k;
            // Items count from 1 across all runs and the fetched values from 0, so item 1 is
            // values[0].
            const std::string &value = values[number - 1];
            if (g.json) {
                items.push_back(json_item(number, run.type, value));
            } else {
                text += format_value(run.type, value);
                text += '\n';
            }
        }
    // For a template without items this prints "[]" as JSON and nothing as text.
    write_text(g.json ? items.dump(2) + "\n" : text);
}

// The item number is checked before the record is read, so a bad -n is reported without waiting
// for standard input.
void get(const Given &g) {
    std::string tmpl = argument_bytes(g.tmpl, g.escapes, "-t");
    TemplateScan scan = scan_template(tmpl, TemplateEnd::Length);
    auto [number, type] = item_of(scan, g.item);
    std::string bytes = read_record(g.file);
    OwnedString record = new_variable(bytes);
    OwnedString string_value = new_variable("");
    std::uint64_t number_value = 0;  // room for the largest numeric item
    BoundCall call(require_export("SS_FETCHITEM"));
    bind_item(call, record.get(), tmpl, number, type);
    // A numeric item is received in number_value through its address, a string item in
    // string_value through its handle. Both must outlive invoke().
    call.bind_word(4, type.numeric() ? reinterpret_cast<std::uintptr_t>(&number_value) : string_value.get());
    if (auto rc = call.invoke(); rc != 0) record_error("SS_FETCHITEM", static_cast<int>(rc));
    // Without this check, a record that is too short would print the initial 0 or empty string as
    // if it had been stored there.
    if (!reached(scan, bytes, number))
        record_failure("the record string ends before item " + std::to_string(number) + "; nothing was fetched");
    // The number lies at the front of the 8-byte buffer, so only its own size is taken: 2 bytes
    // for a 16-bit item.
    std::string value = type.numeric() ? std::string(reinterpret_cast<const char *>(&number_value), type.size())
                                       : std::string(string_value.bytes());
    write_text(g.json ? json_item(static_cast<std::uint32_t>(number), type, value).dump() + "\n"
                      : format_value(type, value) + "\n");
}

// Changes one item in a copy of the record held in a host variable. The input is read completely
// before write_record runs, so -o may name the same file.
void set(const Given &g) {
    std::string tmpl = argument_bytes(g.tmpl, g.escapes, "-t");
    TemplateScan scan = scan_template(tmpl, TemplateEnd::Length);
    auto [number, type] = item_of(scan, g.item);
    std::string value = encode_value(type, argument_bytes(g.value, g.escapes, "VALUE"), "VALUE");
    OwnedString record = new_variable(read_record(g.file));
    OwnedString string_value = new_variable(type.numeric() ? std::string_view() : value);
    std::uint64_t number_value = 0;
    // Copies nothing for a string, whose bytes may be longer than the 8 that number_value holds; a
    // string travels in string_value instead.
    std::memcpy(&number_value, value.data(), type.numeric() ? type.size() : 0);
    BoundCall call(require_export("SS_STOREITEM"));
    bind_item(call, record.get(), tmpl, number, type);
    call.bind_word(4, type.numeric() ? reinterpret_cast<std::uintptr_t>(&number_value) : string_value.get());
    if (auto rc = call.invoke(); rc != 0) record_error("SS_STOREITEM", static_cast<int>(rc));
    // Walks the record as the call left it, not the bytes that were read, and does so before
    // anything is written.
    if (!reached(scan, record.bytes(), number))
        record_failure("the record string ends before item " + std::to_string(number) + "; nothing was stored");
    write_record(g.output, record.bytes());
}

void show(const Given &g) {
    std::string tmpl = argument_bytes(g.tmpl, g.escapes, "-t");
    TemplateScan scan = scan_template(tmpl, TemplateEnd::Length);
    // The picture needs the whole template, so any fault ends the command here; get and set
    // mention a fault only when the item asked for is not found.
    if (scan.fault)
        usage_error("the template has " + scan.fault_reason + " at position " + std::to_string(scan.fault_at + 1));
    std::string bytes = read_record(g.file);
    RecordWalk walk;
    // record_picture also fills walk, which the next line reads. The picture is written first, so
    // a damaged record is still drawn before the command fails.
    write_text(record_picture(tmpl, scan, bytes, walk));
    if (walk.damaged) record_failure(walk.damage + ": the record string is too short or damaged");
}

// One row of the command table; add_record_commands makes a subcommand from each, and run is
// called with the parsed arguments.
struct RecordCommand {
    const char *name;
    const char *summary;
    const char *example;
    void (*run)(const Given &);
};

// The names are also compared in add_arguments, so renaming an entry here without changing it
// there would silently drop options.
const RecordCommand kCommands[] = {
    {"pack", "Pack VALUEs, one per item, into a record string (SS_STOREALL)",
     "tallow record pack -t '%$*5$' 7 AB hello -o rec.bin", pack},
    {"unpack", "Unpack a record string, one item per line or as JSON (SS_FETCHALL)",
     "tallow record unpack -t '%$*5$' rec.bin", unpack},
    {"get", "Print item N of a record string (SS_FETCHITEM)", "tallow record get -t '%$*5$' -n 3 rec.bin", get},
    {"set", "Store VALUE as item N and write the new record string (SS_STOREITEM)",
     "tallow record set -t '%$*5$' -n 1 42 rec.bin -o rec.bin", set},
    {"show", "Draw a record string: offset, bytes, number, type and value of each item",
     "tallow record show -t '%$*5$' rec.bin", show},
};

void add_arguments(CLI::App *sub, const RecordCommand &c, Given &g) {
    // A string_view makes the comparisons below compare text; with const char * they would compare
    // addresses.
    std::string_view name = c.name;
    add_escapes_flag(sub, g.escapes);
    sub->add_option("-t,--template", g.tmpl, "The record's template, e.g. '%&$*10$'")->type_name("TEMPLATE")->required();
    if (name == "get" || name == "set") sub->add_option("-n,--item", g.item, "The item number, from 1")->type_name("N")->required();
    // Registered before "file" because positional arguments are filled in order: in "42 rec.bin",
    // 42 is the value and rec.bin the file.
    if (name == "set") sub->add_option("value", g.value, "The item's new value")->type_name("VALUE")->required();
    if (name == "pack") {
        // Not marked as required, so an empty list reaches pack, whose count check accepts it only
        // for a template that lays out no values.
        sub->add_option("values", g.values, "One value per item, in item order")->type_name("VALUE");
    } else {
        sub->add_option("file", g.file, "The record string's file (default: standard input)")->type_name("FILE");
    }
    if (name == "pack" || name == "set")
        sub->add_option("-o,--output", g.output, "Write the record string to this file (default: standard output)")->type_name("FILE");
    if (name == "unpack" || name == "get") sub->add_flag("--json", g.json, "Write JSON");
}

}  // namespace

void add_record_commands(CLI::App &app) {
    CLI::App *record = app.add_subcommand("record", "Record strings: pack, unpack, get, set, show");
    // Exactly one subcommand must follow; "record" alone is a usage error.
    record->require_subcommand(1);
    record->footer(
        std::string("Values by type: % 16-bit and & 32-bit integers, ! single and # double reals, @ currency\n"
        "(a decimal with up to four places), $ a string, $*n a string of at most n bytes.\n") +
        example("tallow record pack -t '%$' 7 hello | tallow record show -t '%$'", ""));
    for (const RecordCommand &c : kCommands) {
        CLI::App *sub = record->add_subcommand(c.name, c.summary);
        // The options keep references to these fields and write to them during parsing, after this
        // function has returned. The callback's copy of the shared pointer keeps them alive until
        // then.
        auto given = std::make_shared<Given>();
        add_arguments(sub, c, *given);
        sub->footer(example(c.example, ""));
        // Capturing c by reference outlasts the loop because it refers to an element of kCommands,
        // which has static storage.
        sub->callback([&c, given] { c.run(*given); });
    }
}

}  // namespace tallow::cli
