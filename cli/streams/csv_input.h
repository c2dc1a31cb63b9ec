// The records of one input for the commands that read CSV (--csv, record pack --csv) or
// a header (--header): CSV records, which may span lines, or plain lines. Read a block at
// a time; a record is at most 65535 bytes, as a line is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/csv.h"

namespace tallow::cli {

class RecordInput {
public:
    enum class Status {
        Record,     // see fields() / bytes()
        End,
        Malformed,  // a CSV record that is not CSV: see message()
        TooLong,    // a record longer than 65535 bytes: see message()
        Error,      // reading failed: see message()
    };

    // An open file descriptor (not closed here); `name` names it in messages. With
    // `csv`, CSV records split by `delimiter`; without, lines ended by LF.
    RecordInput(int fd, std::string name, bool csv, char delimiter);
    // The same over bytes in memory, which must outlive the reader.
    RecordInput(std::string_view bytes, std::string name, bool csv, char delimiter);

    Status next();

    // The bytes read past so far: where the next record begins.
    std::uint64_t offset() const noexcept { return consumed_ + start_; }
    // Over bytes in memory: goes on at `offset`, a record's start, counting the records
    // before it as `records`.
    void skip_to(std::size_t offset, std::uint64_t records) noexcept {
        start_ = offset;
        number_ = records;
        reader_.reset();
    }

    // The last record's unquoted fields (CSV only), valid until the next call.
    const std::vector<std::string_view> &fields() const noexcept { return record_.fields; }
    // The last record's bytes without its line end (a line's '\r' is kept).
    std::string_view bytes() const noexcept { return bytes_; }
    // The number of the last record, from 1.
    std::uint64_t number() const noexcept { return number_; }
    // What a failure was: "NAME: record N at byte B: REASON" and the like.
    const std::string &message() const noexcept { return message_; }
    const std::string &name() const noexcept { return name_; }

private:
    bool fill();  // reads more after what is left; false when reading failed
    Status fail(Status status, std::string message);

    int fd_ = -1;
    std::string name_;
    bool csv_;
    char delimiter_;
    std::unique_ptr<char[]> owned_;
    const char *data_ = nullptr;
    std::size_t start_ = 0, end_ = 0;  // the unread bytes
    std::uint64_t consumed_ = 0;       // input bytes before data_ + start_
    bool eof_ = false;
    std::optional<text::CsvReader> reader_;  // over [view_start_, end_)
    std::size_t view_start_ = 0;
    text::CsvRecord record_;
    std::string_view bytes_;
    std::uint64_t number_ = 0;
    std::string message_;
};

}  // namespace tallow::cli
