// Room text/: helpers that the tool and the packages share above the C++ interface. This
// header is its CSV reader and writer (RFC 4180): fields quoted with '"', a quote inside
// quotes doubled, the delimiter, CR and LF inside quoted fields, CRLF or LF line ends, a
// last record without a line end, and a one-byte delimiter of any value. A quote inside
// an unquoted field, and a CR that does not end a line, are ordinary bytes.
//
// The reader scans its input a block of 64 bytes at a time for the quote, the delimiter,
// CR and LF, with the compare-and-mask vectors of the field kernels; unquoted fields and
// quoted ones without doubled quotes are views into the input, not copies.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tallow::text {

// One record's fields, unquoted. The views point into the input given to the reader, or
// into `unquoted` for a field whose doubled quotes were made single; they stay valid
// until the record is read into again or the input goes.
struct CsvRecord {
    std::vector<std::string_view> fields;
    std::size_t begin = 0, end = 0;  // the record's bytes in the input, without its line end
    std::string unquoted;            // the bytes of fields that held doubled quotes

    // Where fields[index] lies in `unquoted`, until the record is complete.
    struct Moved {
        std::size_t index, at, len;
    };
    std::vector<Moved> moved;
};

// Why a record is not CSV, and where: `offset` counts bytes from the start of the input
// given to the reader.
struct CsvFault {
    std::size_t offset = 0;
    std::string reason;
};

// Reads the records of one buffer of CSV, front to back. `last` says that the input ends
// with the buffer; otherwise a record that runs to the buffer's end is not read but left
// for a larger buffer (Status::More), since more of it may follow.
class CsvReader {
public:
    enum class Status {
        Record,     // a record was read into `record`
        End,        // no bytes are left: every record has been read
        More,       // the rest of the buffer is the start of a record that it does not end
        Malformed,  // the record at pos() is not CSV: `fault` says why and where
    };

    CsvReader(std::string_view input, bool last, char delimiter = ',') noexcept;

    // Reads the record that begins at pos() and moves past it and its line end.
    Status next(CsvRecord &record, CsvFault &fault);

    // Where the next record begins.
    std::size_t pos() const noexcept { return pos_; }

private:
    // The scan moves through the marks (the bytes that are the quote, the delimiter, CR
    // or LF) in order: take() gives the next one not yet taken and moves past it, or the
    // input's size when none is left.
    std::size_t take() noexcept;
    // Makes the first mark at or after `from` the next that take() gives.
    void seek(std::size_t from) noexcept;

    std::string_view in_;
    bool last_;
    char delimiter_;
    char marks_[4];
    std::size_t pos_ = 0;
    // The marks of kWords blocks of 64 bytes from offset `marked_` (none at first).
    static constexpr std::size_t kWords = 64;
    void mark_from(std::size_t at) noexcept;
    std::size_t marked_ = 0, words_ = 0;
    std::uint64_t bits_[kWords];
    std::size_t word_ = 0;     // the offset of the block that take() is in
    std::uint64_t left_ = 0;   // its marks not yet taken
    bool started_ = false;     // seek() has placed the scan
};

// Whether `value` must be quoted as a field: it holds the delimiter, a quote, CR or LF.
bool csv_needs_quotes(std::string_view value, char delimiter) noexcept;

// The bytes `value` takes as a field (quoted when it must be, each quote doubled).
std::size_t csv_field_size(std::string_view value, char delimiter) noexcept;

// Writes `value` as a field at `out`, which has room for csv_field_size(value) bytes; the
// place after it.
char *write_csv_field(char *out, std::string_view value, char delimiter) noexcept;

// Writes `value` quoted, each quote doubled, at `out`, which has room for value.size() +
// 2 + its quotes; the place after it.
char *write_quoted_field(char *out, std::string_view value) noexcept;

// Appends `fields` to `out` as one record, without a line end: each field as
// write_csv_field writes it, joined by the delimiter. A record of one empty field is
// written as "" so that it is not read as an empty line by other readers.
void append_csv_record(std::string &out, const std::vector<std::string_view> &fields, char delimiter);

namespace detail {
// csv_needs_quotes inline for the short values that most fields are.
inline bool needs_quotes(std::string_view v, char delimiter) noexcept {
    if (v.size() > 24) return csv_needs_quotes(v, delimiter);
    for (char c : v)
        if (c == delimiter || c == '"' || c == '\r' || c == '\n') return true;
    return false;
}
}  // namespace detail

// The same written into a sink with room(n) (a place for n bytes) and commit(n).
template <typename Sink>
void write_csv_record(Sink &out, const std::vector<std::string_view> &fields, char delimiter) {
    if (fields.size() == 1 && fields[0].empty()) {
        char *at = out.room(2);
        at[0] = at[1] = '"';
        out.commit(2);
        return;
    }
    // room for the worst case: every field quoted, every byte a quote doubled
    std::size_t size = fields.empty() ? 0 : fields.size() - 1;
    for (std::string_view f : fields) size += 2 * f.size() + 2;
    char *const start = out.room(size);
    char *at = start;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) *at++ = delimiter;
        const std::string_view f = fields[i];
        if (detail::needs_quotes(f, delimiter)) {
            at = write_quoted_field(at, f);
        } else {
            for (std::size_t k = 0; k < f.size(); ++k) at[k] = f[k];
            at += f.size();
        }
    }
    out.commit(static_cast<std::size_t>(at - start));
}

// The name of the mark scan in use ("avx2", "sse2" or "portable"), for benchmarks.
const char *csv_scan_name() noexcept;

}  // namespace tallow::text
