// The CSV reader on any bytes: it never reads outside its input; reading the input whole
// and in pieces (each record that runs to a piece's end read again from a larger one)
// gives the same records and the same fault; and what the writer makes of the records
// reads back as the same fields. The first byte chooses the delimiter and the size of
// the pieces.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "text/csv.h"

namespace {

using tallow::fuzz::require;
using tallow::text::CsvFault;
using tallow::text::CsvReader;
using tallow::text::CsvRecord;
using Records = std::vector<std::vector<std::string>>;

struct Read {
    Records records;
    bool malformed = false;
    std::size_t fault_at = 0;
    std::string reason;
};

Read read_in_pieces(std::string_view input, std::size_t cut, char delimiter) {
    Read out;
    std::size_t start = 0, stop = std::min(input.size(), cut);
    CsvRecord record;
    CsvFault fault;
    for (;;) {
        const bool last = stop == input.size();
        CsvReader reader(input.substr(start, stop - start), last, delimiter);
        for (;;) {
            CsvReader::Status s = reader.next(record, fault);
            if (s == CsvReader::Status::Record) {
                require(record.begin <= record.end && record.end <= stop - start);
                out.records.emplace_back(record.fields.begin(), record.fields.end());
                continue;
            }
            if (s == CsvReader::Status::End) return out;
            if (s == CsvReader::Status::Malformed) {
                out.malformed = true;
                out.fault_at = start + fault.offset;
                out.reason = fault.reason;
                return out;
            }
            require(!last);  // More only where more may follow
            break;
        }
        start += reader.pos();
        stop = std::min(input.size(), std::max(stop, start) + cut);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size == 0) return 0;
    const char choice = static_cast<char>(data[0]);
    char delimiter = (choice & 1) != 0 ? ';' : ',';
    if ((choice & 6) == 6) delimiter = static_cast<char>(data[0] >> 3);  // any other byte
    if (delimiter == '"' || delimiter == '\r' || delimiter == '\n') delimiter = ',';
    const std::size_t cut = 1 + static_cast<std::size_t>(static_cast<unsigned char>(choice) >> 4) * 5;
    std::string input(reinterpret_cast<const char *>(data) + 1, size - 1);

    Read whole = read_in_pieces(input, input.size() + 1, delimiter);
    Read pieces = read_in_pieces(input, cut, delimiter);
    require(whole.records == pieces.records && whole.malformed == pieces.malformed &&
            whole.fault_at == pieces.fault_at && whole.reason == pieces.reason);

    std::string written;
    for (const auto &r : whole.records) {
        std::vector<std::string_view> views(r.begin(), r.end());
        tallow::text::append_csv_record(written, views, delimiter);
        written += (r.size() % 2 == 0) ? "\r\n" : "\n";
    }
    Read again = read_in_pieces(written, written.size() + 1, delimiter);
    require(!again.malformed && again.records == whole.records);
    return 0;
}
