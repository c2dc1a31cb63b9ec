// A test helper that puts the CSV reader and writer between standard input and output,
// so that tests in other languages can hold them to another CSV implementation.
//   csv_frames read [DELIM]         CSV in; each record out as "R COUNT\n", then each field
//                                   as "LENGTH:" and its bytes and "\n"; a malformed
//                                   record as "E OFFSET REASON\n", exit status 1
//   csv_frames write [DELIM] [crlf] records in as `read` writes them; CSV out, each
//                                   record ended by LF (or CRLF)
#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "text/csv.h"

namespace {

std::string read_stdin() {
    return std::string(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
}

int read_mode(char delimiter) {
    const std::string input = read_stdin();
    tallow::text::CsvReader reader(input, true, delimiter);
    tallow::text::CsvRecord record;
    tallow::text::CsvFault fault;
    std::string out;
    for (;;) {
        auto status = reader.next(record, fault);
        if (status == tallow::text::CsvReader::Status::End) break;
        if (status == tallow::text::CsvReader::Status::Malformed) {
            out += "E " + std::to_string(fault.offset) + " " + fault.reason + "\n";
            std::fwrite(out.data(), 1, out.size(), stdout);
            return 1;
        }
        out += "R " + std::to_string(record.fields.size()) + "\n";
        for (std::string_view f : record.fields) {
            out += std::to_string(f.size()) + ":";
            out.append(f);
            out += "\n";
        }
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}

int write_mode(char delimiter, bool crlf) {
    const std::string input = read_stdin();
    std::string out;
    std::size_t at = 0;
    while (at < input.size()) {
        std::size_t eol = input.find('\n', at);
        const std::size_t count = std::stoul(input.substr(at + 2, eol - at - 2));
        at = eol + 1;
        std::vector<std::string_view> fields;
        for (std::size_t i = 0; i < count; ++i) {
            std::size_t colon = input.find(':', at);
            const std::size_t len = std::stoul(input.substr(at, colon - at));
            fields.emplace_back(input.data() + colon + 1, len);
            at = colon + 1 + len + 1;
        }
        tallow::text::append_csv_record(out, fields, delimiter);
        out += crlf ? "\r\n" : "\n";
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}

}  // namespace

int main(int argc, char **argv) {
    std::ios::sync_with_stdio(false);
    const std::string mode = argc > 1 ? argv[1] : "";
    const char delimiter = argc > 2 && argv[2][0] != '\0' ? argv[2][0] : ',';
    if (mode == "read") return read_mode(delimiter);
    if (mode == "write") return write_mode(delimiter, argc > 3 && std::string(argv[3]) == "crlf");
    std::fputs("usage: csv_frames read|write [DELIM] [crlf]\n", stderr);
    return 2;
}
