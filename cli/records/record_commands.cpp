// The record commands: record strings packed from values and unpacked into them
// (SS_STOREALL, SS_FETCHALL), one at a time or as streams of records, one item fetched
// or stored (SS_FETCHITEM, SS_STOREITEM), and a record string drawn for a person. They
// call the record functions through the C++ interface, which gives what the exports give.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>
#include <nlohmann/json.hpp>
#include <vector>

#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/failure.h"
#include "cli/numbers.h"
#include "cli/output/line_io.h"
#include "cli/output/output_file.h"
#include "cli/output/system_calls.h"
#include "cli/records/item_value.h"
#include "cli/records/record_codec.h"
#include "cli/records/record_csv.h"
#include "cli/records/record_io.h"
#include "cli/records/record_layout.h"
#include "cli/records/record_picture.h"
#include "cli/records/record_rows.h"
#include "cli/records/record_stream.h"
#include "cli/streams/csv_stream.h"
#include "text/code_page.h"
#include "text/csv.h"

namespace tallow::cli {
namespace {

struct Given {
    bool escapes = false;
    bool json = false;
    bool rows = false;   // a stream of records, one per line of delimited values
    bool jsonl = false;  // a stream of records, one per line holding a JSON array
    bool csv = false;    // a stream of records, one per CSV record
    bool header = false; // a header line: passed over by pack, written by unpack
    std::string names;   // unpack --header: the header's names
    CLI::Option *delimiter_option = nullptr;
    bool force = false;  // binary output even to a terminal
    std::string tmpl, item, value, file, output, delimiter = "\t";
    std::vector<std::string> values;  // pack: VALUEs, or with --rows/--jsonl the FILEs
    std::string encoding;             // --encoding: the code page of string items
    CLI::Option *encoding_option = nullptr;
};

// The code page of --encoding, when it is given; a usage error for a name iconv does not
// know.
std::optional<text::CodePage> code_page_of(const Given &g) {
    if (g.encoding_option == nullptr || g.encoding_option->count() == 0) return std::nullopt;
    try {
        return text::CodePage(g.encoding);
    } catch (const text::UnknownCodePage &e) {
        usage_error(std::string("--encoding: ") + e.what());
    }
}

// The string values of `values` (one per item of `codec`) read from the code page into
// UTF-8 (unpack); a failure (exit 1) naming the item for bytes the code page has no
// character for.
void strings_to_utf8(const RecordCodec &codec, std::vector<std::string> &values, const text::CodePage &page) {
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (codec.type_of(i).numeric()) continue;
        try {
            values[i] = page.to_utf8(values[i]);
        } catch (const text::CodePageError &e) {
            record_failure("item " + std::to_string(i + 1) + ": " + e.what());
        }
    }
}

// Value `text` of item `i` written in the code page (pack), for encode_value; a usage
// error naming the item for a character the code page cannot hold.
std::string string_from_utf8(const RecordCodec &codec, std::size_t i, std::string_view text,
                             const std::optional<text::CodePage> &page) {
    if (!page || codec.type_of(i).numeric()) return std::string(text);
    try {
        return page->from_utf8(text);
    } catch (const text::CodePageError &e) {
        usage_error("item " + std::to_string(i + 1) + ": " + e.what());
    }
}

void warn(const std::string &message) {
    std::string line = "tallow: warning: " + printable(message) + "\n";
    [[maybe_unused]] ssize_t ignored = ::write(STDERR_FILENO, line.data(), line.size());
}

void write_text(std::string_view text) {
    Output out(STDOUT_FILENO);
    out.write(text);
    if (!out.flush()) usage_error(std::string("cannot write standard output: ") + std::strerror(out.error()));
}

// The JSON of one item: its number, type and value; a string that is not UTF-8 text
// goes as "hex", its bytes in hex, since JSON strings hold only text.
nlohmann::json json_item(std::uint32_t number, const ItemType &type, const std::string &bytes) {
    nlohmann::json item = {{"item", number}, {"type", type.text()}};
    nlohmann::json value = json_value(type, bytes);
    try {
        (void)value.dump();
        item["value"] = std::move(value);
    } catch (const nlohmann::json::type_error &) {
        item["hex"] = hex_of(bytes);
    }
    return item;
}

// Where a template with a fault stops, for messages: " (it stops at ...)", or nothing.
std::string stops_at(const TemplateScan &scan) {
    if (!scan.fault) return "";
    return " (it stops at " + scan.fault_reason + " at position " + std::to_string(scan.fault_at + 1) + ")";
}

// The item number of -n, and its type in the template; a usage error when the template
// has no such item.
std::pair<std::int16_t, ItemType> item_of(const TemplateScan &scan, const std::string &text) {
    std::int16_t number = parse_int16(text, "-n");
    if (number < 1) usage_error("-n " + text + ": items are numbered from 1");
    std::optional<ItemType> type = item_type(scan, static_cast<std::uint32_t>(number));
    if (!type) usage_error("the template has no item " + text + stops_at(scan));
    return {number, *type};
}

// Runs `f`; a failure it ends with gets the where of its message put before it: `where()`
// names the input line or record, and is made only then.
template <typename Where, typename F>
void naming(Where &&where, F &&f) {
    try {
        f();
    } catch (Failure &failure) {
        failure.message = where() + ": " + failure.message;
        throw;
    }
}

// The values of the command line, one per item, as encode_value gives them.
std::vector<std::string> encoded(const RecordCodec &codec, const std::vector<std::string> &texts, bool escapes,
                                 const std::optional<text::CodePage> &page) {
    if (texts.size() != codec.values())
        usage_error("the template lays out " + std::to_string(codec.values()) +
                    (codec.values() == 1 ? " value; " : " values; ") + std::to_string(texts.size()) + " given" +
                    stops_at(codec.scan()));
    std::vector<std::string> values;
    values.reserve(texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        std::string what = "item " + std::to_string(i + 1);
        std::string text = string_from_utf8(codec, i, argument_bytes(texts[i], escapes, what), page);
        values.push_back(encode_value(codec.type_of(i), text, what));
    }
    return values;
}

// An input file of a stream command, opened for reading; standard input for "-". One that
// cannot be opened, or a directory, is a usage error; or, when `skippable`, is left
// closed (fd -1) with the reason in `error`, for the command to name and go on.
struct InputFile {
    explicit InputFile(const std::string &path, bool skippable = false)
        : name(is_standard_stream(path) ? "standard input" : path) {
        if (!is_standard_stream(path)) fd = sys::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat st {};
        error = fd < 0 ? errno : ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) ? EISDIR : 0;
        if (error == 0) return;
        if (fd > STDIN_FILENO) sys::close(fd);
        fd = -1;
        if (!skippable) usage_error("cannot read " + name + ": " + std::strerror(error));
    }
    ~InputFile() {
        if (fd > STDIN_FILENO) sys::close(fd);
    }
    InputFile(const InputFile &) = delete;
    InputFile &operator=(const InputFile &) = delete;

    std::string name;
    int fd = STDIN_FILENO;
    int error = 0;
};

// Names an input that cannot be read on standard error; the command goes on with the others.
void say_unreadable(const std::string &name, int error) {
    std::string line = "tallow: " + printable("cannot read " + name + ": " + std::strerror(error)) + "\n";
    [[maybe_unused]] ssize_t ignored = ::write(STDERR_FILENO, line.data(), line.size());
}

// The delimiter of --rows (a tab by default) or --csv (',' by default); a usage error
// for -d without either.
std::string record_delimiter(const Given &g) {
    if (g.delimiter_option->count() > 0 && !g.rows && !g.csv) usage_error("-d needs --rows or --csv");
    if ((g.header || !g.names.empty()) && !g.rows && !g.csv && !g.jsonl)
        usage_error("--header needs --rows, --csv or --jsonl");
    if (g.csv && g.delimiter_option->count() == 0) return ",";
    return argument_bytes(g.delimiter, g.escapes, "-d");
}

// record pack --rows / --jsonl: every line of every input packed into one record of the
// stream written to the output. An input that cannot be read is named and skipped; the
// run then ends with status 2 once the others are packed (and -o is not replaced).
void pack_stream(const Given &g, const RecordCodec &codec) {
    std::string delimiter = record_delimiter(g);
    const std::optional<text::CodePage> page = code_page_of(g);
    if (g.rows && delimiter.empty()) usage_error("-d: the delimiter of --rows must not be empty");
    std::vector<ItemType> types;
    for (std::size_t i = 0; i < codec.values(); ++i) types.push_back(codec.type_of(i));
    std::vector<std::string> inputs = g.values.empty() ? std::vector<std::string>{"-"} : g.values;
    OutputFile output(g.output);
    bool unreadable = false;
    for (const std::string &path : inputs) {
        InputFile input(path, true);
        if (input.fd < 0) {
            say_unreadable(input.name, input.error);
            unreadable = true;
            continue;
        }
        LineReader reader(input.fd);
        std::string_view line;
        for (;;) {
            LineReader::Status status = reader.next(line);
            auto where = [&] {
                return input.name + " line " + std::to_string(reader.line_number());
            };
            if (status == LineReader::Status::End) break;
            if (status == LineReader::Status::Error && !reader.began()) {
                say_unreadable(input.name, reader.error());
                unreadable = true;
                break;
            }
            if (status == LineReader::Status::Error)
                usage_error("cannot read " + input.name + ": " + std::strerror(reader.error()));
            if (status == LineReader::Status::TooLong) usage_error(where() + " is longer than 65535 bytes");
            if (g.header && reader.line_number() == 1) continue;
            if (g.rows && !line.empty() && line.back() == '\r') line.remove_suffix(1);  // a CRLF line end
            naming(where, [&] {
                std::vector<std::string> texts;
                if (g.jsonl) {
                    texts = json_row(line, types);
                } else {
                    std::vector<std::string_view> fields = split_row(line, delimiter);
                    if (fields.size() != codec.values())
                        usage_error(std::to_string(fields.size()) + (fields.size() == 1 ? " value" : " values") +
                                    "; the template lays out " + std::to_string(codec.values()));
                    texts.assign(fields.begin(), fields.end());
                }
                std::vector<std::string> values;
                values.reserve(texts.size());
                for (std::size_t i = 0; i < texts.size(); ++i)
                    values.push_back(encode_value(types[i], string_from_utf8(codec, i, texts[i], page),
                                                  "item " + std::to_string(i + 1)));
                write_stream_record(output.out(), codec.pack(values));
            });
        }
    }
    if (unreadable) throw Failure{kExitUsage, ""};  // each input that could not be read is named above
    output.commit();
}

void pack(const Given &g) {
    refuse_binary_to_terminal(g.output, g.force);
    RecordCodec codec(template_argument(g.tmpl, g.escapes, "-t"));
    if (g.csv) {
        if (g.encoding_option->count() > 0) usage_error("--encoding goes with --rows, --jsonl or single records");
        OutputFile output(g.output);
        pack_csv_records(codec, g.values.empty() ? std::vector<std::string>{"-"} : g.values,
                         csv_delimiter(record_delimiter(g), "-d"), g.header, output.out());
        output.commit();
        return;
    }
    if (g.rows || g.jsonl) return pack_stream(g, codec);
    record_delimiter(g);
    write_record(g.output, codec.pack(encoded(codec, g.values, g.escapes, code_page_of(g))));
}

// The warning for `record` when it holds fewer items than the template lays out, or bytes
// behind its last item; empty when it fits.
std::string misfit(const RecordCodec &codec, const RecordCodec::Unpacked &unpacked, std::string_view record) {
    if (unpacked.items_reached < codec.values())
        return "the record string holds " + std::to_string(unpacked.items_reached) + " of the template's " +
               std::to_string(codec.values()) + " items; the rest were not fetched and show as empty";
    if (unpacked.end < record.size())
        return record.size() - unpacked.end == 1 ? std::string("1 byte after the last item is not described by the template")
                                                 : std::to_string(record.size() - unpacked.end) +
                                                       " bytes after the last item are not described by the template";
    return "";
}

// record unpack --rows / --jsonl: one line for every record of the stream. A damaged
// record ends the run after every earlier record's line is written.
void unpack_stream(const Given &g, const RecordCodec &codec) {
    std::string delimiter = record_delimiter(g);
    if (g.rows && delimiter.empty()) usage_error("-d: the delimiter of --rows must not be empty");
    const char csv_d = g.csv ? csv_delimiter(delimiter, "-d") : ',';
    const std::optional<text::CodePage> page = code_page_of(g);
    InputFile input(g.file);
    RecordStreamReader reader(input.fd);
    Output out(STDOUT_FILENO);
    std::string line;  // a CSV record
    std::vector<std::string> texts;
    std::uint64_t refused = 0;
    if (g.header || !g.names.empty()) {
        std::vector<std::string> names = header_names(g.names, codec.values());
        if (g.jsonl) {
            out.write(nlohmann::json(names).dump());
        } else if (g.csv) {
            std::vector<std::string_view> views(names.begin(), names.end());
            text::append_csv_record(line, views, csv_d);
            out.write(line);
        } else {
            if (std::size_t bad = unsafe_value(names, delimiter); bad != 0)
                usage_error("--names: name " + std::to_string(bad) + " holds the delimiter, a CR or a LF; use --csv");
            for (std::size_t i = 0; i < names.size(); ++i) {
                if (i > 0) out.write(delimiter);
                out.write(names[i]);
            }
        }
        out.put('\n');
    }
    std::string_view record;
    for (;;) {
        RecordStreamReader::Status status = reader.next(record);
        if (status == RecordStreamReader::Status::End) break;
        auto where = [&] { return "record " + std::to_string(reader.number()) + " at byte " + std::to_string(reader.offset()); };
        if (status == RecordStreamReader::Status::Error) {
            out.flush();
            usage_error("cannot read " + input.name + ": " + std::strerror(reader.error()));
        }
        if (status == RecordStreamReader::Status::Truncated) {
            out.flush();
            record_failure(where() + ": " + reader.truncation());
        }
        RecordCodec::Unpacked unpacked = codec.unpack(record);
        if (unpacked.code != 0) {
            out.flush();
            naming(where, [&] { record_error("SS_FETCHALL", unpacked.code); });
        }
        if (std::string warning = misfit(codec, unpacked, record); !warning.empty()) {
            out.flush();  // so that the warning follows the lines before it
            warn(where() + ": " + warning);
        }
        if (page) {
            try {
                strings_to_utf8(codec, unpacked.values, *page);
            } catch (Failure &failure) {
                out.flush();  // the lines before it are written
                failure.message = where() + ": " + failure.message;
                throw;
            }
        }
        if (g.jsonl) {
            nlohmann::json row = nlohmann::json::array();
            for (std::size_t i = 0; i < unpacked.values.size(); ++i)
                row.push_back(json_row_value(codec.type_of(i), unpacked.values[i]));
            out.write(row.dump());
        } else {
            texts.clear();
            for (std::size_t i = 0; i < unpacked.values.size(); ++i)
                texts.push_back(format_value(codec.type_of(i), unpacked.values[i]));
            if (g.csv) {
                std::vector<std::string_view> views(texts.begin(), texts.end());
                line.clear();
                text::append_csv_record(line, views, csv_d);
                out.write(line);
            } else if (std::size_t bad = unsafe_value(texts, delimiter); bad != 0) {
                // a line that would not read back as these values: none is written
                ++refused;
                out.flush();
                std::string message = where() + ": item " + std::to_string(bad) +
                                      " holds the delimiter, a CR or a LF, which a line of --rows cannot give back; "
                                      "the record is not written (--csv writes any value)";
                std::string text = "tallow: " + printable(message) + "\n";
                [[maybe_unused]] ssize_t ignored = ::write(STDERR_FILENO, text.data(), text.size());
                continue;
            } else {
                for (std::size_t i = 0; i < texts.size(); ++i) {
                    if (i > 0) out.write(delimiter);
                    out.write(texts[i]);
                }
            }
        }
        out.put('\n');
    }
    if (!out.flush()) usage_error(std::string("cannot write standard output: ") + std::strerror(out.error()));
    if (refused > 0)
        record_failure(std::to_string(refused) + (refused == 1 ? " record was" : " records were") +
                       " not written: a value holds the delimiter, a CR or a LF; --csv writes any value");
}

void unpack(const Given &g) {
    RecordCodec codec(template_argument(g.tmpl, g.escapes, "-t"));
    if (g.rows || g.jsonl || g.csv) return unpack_stream(g, codec);
    record_delimiter(g);  // -d and --header without a stream are usage errors
    const std::optional<text::CodePage> page = code_page_of(g);
    std::string bytes = read_record(g.file);
    RecordCodec::Unpacked unpacked = codec.unpack(bytes);
    if (unpacked.code != 0) record_error("SS_FETCHALL", unpacked.code);
    if (std::string warning = misfit(codec, unpacked, bytes); !warning.empty()) warn(warning);
    if (page) strings_to_utf8(codec, unpacked.values, *page);

    std::string text;
    nlohmann::json items = nlohmann::json::array();
    for (std::size_t i = 0; i < unpacked.values.size(); ++i) {
        if (g.json) {
            items.push_back(json_item(static_cast<std::uint32_t>(i + 1), codec.type_of(i), unpacked.values[i]));
        } else {
            text += format_value(codec.type_of(i), unpacked.values[i]);
            text += '\n';
        }
    }
    write_text(g.json ? items.dump(2) + "\n" : text);
}

// record count: the records of a stream. A stream that ends inside a record gives the
// count of the whole ones before it, then a failure naming the broken one.
void count(const Given &g) {
    InputFile input(g.file);
    RecordStreamReader reader(input.fd);
    std::string_view record;
    std::uint64_t records = 0;
    RecordStreamReader::Status status;
    while ((status = reader.next(record)) == RecordStreamReader::Status::Record) ++records;
    if (status == RecordStreamReader::Status::Error)
        usage_error("cannot read " + input.name + ": " + std::strerror(reader.error()));
    write_text(std::to_string(records) + "\n");
    if (status == RecordStreamReader::Status::Truncated)
        record_failure("record " + std::to_string(reader.number()) + " at byte " + std::to_string(reader.offset()) +
                       ": " + reader.truncation());
}

// Why SS_STOREITEM or SS_FETCHITEM returned `code` when a size limit is the cause: the
// item functions keep record strings below 32768 bytes. `before` is the record string
// given, `after` its size had the store been made; empty when no limit explains it.
std::string size_limit(int code, std::size_t before, std::size_t after) {
    if (code == 502 && before > 32767)
        return "the record string has " + std::to_string(before) +
               " bytes; items are stored and fetched only in record strings of at most 32767";
    if (code == -3 && after > 32767)
        return "the record string would be " + std::to_string(after) +
               " bytes; items are stored only into record strings of at most 32767";
    return "";
}

[[noreturn]] void item_error(const char *export_name, int code, std::size_t before, std::size_t after) {
    std::string limit = size_limit(code, before, after);
    if (limit.empty()) record_error(export_name, code);
    throw Failure{kExitRecord, std::string(export_name) + " returned " + std::to_string(code) + ": " + limit};
}

void get(const Given &g) {
    std::string tmpl = template_argument(g.tmpl, g.escapes, "-t");
    TemplateScan scan = scan_template(tmpl, TemplateEnd::Length);
    auto [number, type] = item_of(scan, g.item);
    std::string bytes = read_record(g.file);
    std::string value;
    try {
        value = bytes_of_value(get_item(scan.tmpl, bytes, number));
    } catch (const RecordError &e) {
        item_error("SS_FETCHITEM", e.code(), bytes.size(), 0);
    } catch (const std::out_of_range &) {
        record_failure("the record string ends before item " + std::to_string(number) + "; nothing was fetched");
    }
    write_text(g.json ? json_item(static_cast<std::uint32_t>(number), type, value).dump() + "\n"
                      : format_value(type, value) + "\n");
}

// The size of `record` once item `number` holds `value`: the template's empty record
// when `record` is empty; the same size for a numeric item.
std::size_t size_after_store(const TemplateScan &scan, std::string_view record, std::int16_t number, const ItemType &type,
                             std::size_t value_size) {
    if (type.numeric()) return record.size();
    if (record.empty()) return scan.tmpl.layout().record_size + value_size;
    RecordWalk walk = walk_record(scan, record);
    if (walk.items.size() < static_cast<std::size_t>(number)) return record.size();
    return record.size() - (walk.items[static_cast<std::size_t>(number) - 1].size - 2) + value_size;
}

void set(const Given &g) {
    refuse_binary_to_terminal(g.output, g.force);
    std::string tmpl = template_argument(g.tmpl, g.escapes, "-t");
    TemplateScan scan = scan_template(tmpl, TemplateEnd::Length);
    auto [number, type] = item_of(scan, g.item);
    std::string value = encode_value(type, argument_bytes(g.value, g.escapes, "VALUE"), "VALUE");
    std::string before = read_record(g.file);
    std::string record = before;
    try {
        set_item(scan.tmpl, record, number, value_of_bytes(type, value));
    } catch (const RecordError &e) {
        item_error("SS_STOREITEM", e.code(), before.size(), size_after_store(scan, before, number, type, value.size()));
    } catch (const std::out_of_range &) {
        record_failure("the record string ends before item " + std::to_string(number) + "; nothing was stored");
    }
    write_record(g.output, record);
}

void show(const Given &g) {
    std::string tmpl = template_argument(g.tmpl, g.escapes, "-t");
    TemplateScan scan = scan_template(tmpl, TemplateEnd::Length);
    if (scan.fault)
        usage_error("the template has " + scan.fault_reason + " at position " + std::to_string(scan.fault_at + 1));
    std::string bytes = read_record(g.file);
    RecordWalk walk;
    write_text(record_picture(tmpl, scan, bytes, walk));
    if (walk.damaged) record_failure(walk.damage + ": the record string is too short or damaged");
}

struct RecordCommand {
    const char *name;
    const char *summary;
    const char *example;
    void (*run)(const Given &);
};

const RecordCommand kCommands[] = {
    {"pack", "Pack VALUEs, one per item, into a record string (SS_STOREALL); with --rows or --jsonl, every line of FILEs into a stream of records",
     "tallow record pack -t '%$*5$' 7 AB hello -o rec.bin\n  tallow record pack -t '%$' --rows -d , examples/data/rows.csv -o rows.bin", pack},
    {"unpack", "Unpack a record string, one item per line or as JSON (SS_FETCHALL); with --rows or --jsonl, a stream of records, one line each",
     "tallow record unpack -t '%$*5$' rec.bin\n  tallow record unpack -t '%$' --rows -d , rows.bin", unpack},
    {"count", "Count the records of a stream", "tallow record count rows.bin", count},
    {"get", "Print item N of a record string (SS_FETCHITEM)", "tallow record get -t '%$*5$' -n 3 rec.bin", get},
    {"set", "Store VALUE as item N and write the new record string (SS_STOREITEM)",
     "tallow record set -t '%$*5$' -n 1 42 rec.bin -o rec.bin", set},
    {"show", "Draw a record string: offset, bytes, number, type and value of each item",
     "tallow record show -t '%$*5$' rec.bin", show},
};

void add_arguments(CLI::App *sub, const RecordCommand &c, Given &g) {
    std::string_view name = c.name;
    if (name == "count") {  // a stream's file and nothing else
        sub->add_option("file", g.file, "The stream's file (default: standard input)")->type_name("FILE");
        return;
    }
    add_escapes_flag(sub, g.escapes);
    sub->add_option("-t,--template", g.tmpl, "The record's template, e.g. '%&$*10$'")->type_name("TEMPLATE")->required();
    if (name == "get" || name == "set") sub->add_option("-n,--item", g.item, "The item number, from 1")->type_name("N")->required();
    if (name == "set") sub->add_option("value", g.value, "The item's new value")->type_name("VALUE")->required();
    if (name == "pack") {
        sub->add_option("values", g.values, "One value per item, in item order; with --rows or --jsonl, the files to read (default: standard input)")
            ->type_name("VALUE|FILE");
    } else {
        std::string what = name == "unpack" ? "The record string's file, or with --rows or --jsonl the stream's"
                                            : "The record string's file";
        sub->add_option("file", g.file, what + " (default: standard input)")->type_name("FILE");
    }
    if (name == "pack" || name == "unpack") {
        CLI::Option *rows = sub->add_flag("--rows", g.rows,
                                          name == "pack" ? "Read lines of values split by -d, one record each, into a stream"
                                                         : "Read a stream of records; write one line each, values joined by -d");
        CLI::Option *jsonl = sub->add_flag("--jsonl", g.jsonl,
                                           name == "pack" ? "Read lines each holding a JSON array of values, one record each, into a stream"
                                                          : "Read a stream of records; write one JSON array of values a line");
        CLI::Option *csv = sub->add_flag("--csv", g.csv,
                                         name == "pack" ? "Read CSV records (quoted as needed, split by -d, default ','), one record each, into a stream"
                                                        : "Read a stream of records; write one CSV record each, quoted as needed (any value reads back)");
        rows->excludes(jsonl);
        csv->excludes(rows)->excludes(jsonl);
        g.delimiter_option = sub->add_option("-d,--delimiter", g.delimiter,
                                             "The delimiter between the values of a line (default: a tab; ',' with --csv)")
                                 ->type_name("DELIM");
        sub->add_flag("--header", g.header,
                      name == "pack" ? "The first line (record) of each input names the values: it is passed over"
                                     : "Write a header line first: the --names, else item1, item2, ...");
        if (name == "unpack")
            sub->add_option("--names", g.names, "The header's names, split by commas (implies --header)")->type_name("A,B,...");
    }
    if (name == "pack" || name == "set") {
        add_output_option(sub, g.output, "Write the record string to this file (default: standard output)");
        sub->add_flag("--force", g.force, "Write the binary record string even to a terminal");
    }
    if (name == "pack" || name == "unpack") {
        g.encoding_option = sub->add_option("--encoding", g.encoding,
                                            "The code page of the string items, as iconv names it (CP1252, ISO-8859-1, "
                                            "...): strings are " + std::string(name == "pack" ? "written in it from UTF-8"
                                                                                              : "read from it as UTF-8"))
                                ->type_name("NAME");
    }
    if (name == "unpack" || name == "get") {
        CLI::Option *json = sub->add_flag("--json", g.json, "Write JSON");
        if (name == "unpack") json->excludes("--rows")->excludes("--jsonl")->excludes("--csv");
    }
}

}  // namespace

void add_record_commands(CLI::App &app) {
    CLI::App *record = app.add_subcommand("record", "Record strings: pack, unpack, count, get, set, show");
    record->require_subcommand(1);
    record->footer(
        std::string("Values by type: % 16-bit and & 32-bit integers, ! single and # double reals, @ currency\n"
        "(a decimal with up to four places), $ a string, $*n a string of at most n bytes. Reals are\n"
        "rounded to the nearest value of their type: one too small for it becomes a denormal or zero.\n"
        "A stream of records holds each record string after its length, a 16-bit little-endian word.\n"
        "-o FILE replaces FILE (or the file a link names) only once it is completely written and synced;\n"
        "binary output goes to a terminal only with --force.\n") +
        example("tallow record pack -t '%$' 7 hello | tallow record show -t '%$'", ""));
    for (const RecordCommand &c : kCommands) {
        CLI::App *sub = record->add_subcommand(c.name, c.summary);
        auto given = std::make_shared<Given>();
        add_arguments(sub, c, *given);
        sub->footer(example(c.example, ""));
        sub->callback([&c, given] { c.run(*given); });
    }
}

}  // namespace tallow::cli
