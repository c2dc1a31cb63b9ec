// Streams of record strings: each record string preceded by its length as a 16-bit
// little-endian word, back to back, the layout of variable-length strings in a file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "cli/output/line_io.h"

namespace tallow::cli {

class RecordStreamReader {
public:
    enum class Status {
        Record,     // a whole record: see the view given and offset()
        End,        // the stream ended after a whole record (or held none)
        Truncated,  // the stream ends inside a record or its length word: see truncation()
        Error,      // reading failed: see error()
    };

    explicit RecordStreamReader(int fd);

    // The next record, valid until the next call.
    Status next(std::string_view &record);

    // The number (from 1) of the record that next() gave or stopped at.
    std::uint64_t number() const noexcept { return number_; }
    // The byte offset of that record's length word in the stream.
    std::uint64_t offset() const noexcept { return offset_; }
    // After Truncated: what the stream lacks, for a message.
    std::string truncation() const;
    int error() const noexcept { return error_; }

private:
    static constexpr std::size_t kCapacity = 1 << 18;  // more than the longest record and its length word
    // Makes at least `wanted` unread bytes available; false when the stream ends first
    // or reading fails.
    bool have(std::size_t wanted);

    int fd_;
    std::unique_ptr<char[]> buffer_;
    std::size_t start_ = 0, end_ = 0;
    bool eof_ = false;
    int error_ = 0;
    std::uint64_t number_ = 0, offset_ = 0, next_offset_ = 0;
    std::size_t wanted_ = 0, present_ = 0;  // of the truncated record: bytes it needs and has
    bool in_length_word_ = false;
};

// Writes `record` as one record of a stream: its length word, then its bytes. At most
// 65535 bytes.
void write_stream_record(Output &out, std::string_view record);

}  // namespace tallow::cli
