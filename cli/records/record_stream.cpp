/*
 * Reads length-prefixed records from a file descriptor through one fixed buffer, and writes
 * records in the same form. next() asks have() for one byte, then the length word, then the whole
 * record, so the step that runs short tells a clean end from a truncated record. The view it gives
 * points into the buffer, which the next call may shift.
 */
#include "cli/records/record_stream.h"

#include <cerrno>
#include <cstring>

#include "cli/output/system_calls.h"

namespace tallow::cli {

RecordStreamReader::RecordStreamReader(int fd) : fd_(fd), buffer_(new char[kCapacity]) {}

bool RecordStreamReader::have(std::size_t wanted) {
    while (end_ - start_ < wanted) {
        if (eof_ || error_ != 0) return false;
        if (start_ > 0) {  // keep the unread bytes at the front, so a whole record fits
            std::memmove(buffer_.get(), buffer_.get() + start_, end_ - start_);
            end_ -= start_;
            start_ = 0;
        }
        // The room left is never zero, which read would answer with 0, the same as the end: fewer
        // than `wanted` bytes, at most 65537, are held at the front.
        ssize_t got = sys::read(fd_, buffer_.get() + end_, kCapacity - end_);
        if (got > 0) {
            end_ += static_cast<std::size_t>(got);
        } else if (got == 0) {
            eof_ = true;
        } else if (errno != EINTR) {
            error_ = errno;
        }
    }
    return true;
}

RecordStreamReader::Status RecordStreamReader::next(std::string_view &record) {
    if (!have(1)) return error_ != 0 ? Status::Error : Status::End;
    ++number_;
    offset_ = next_offset_;
    if (!have(2)) {
        if (error_ != 0) return Status::Error;
        in_length_word_ = true;
        wanted_ = 2;
        present_ = end_ - start_;
        return Status::Truncated;
    }
    // Low byte first: 05 01 gives 5 + 256 = 261. Without the unsigned casts, bytes from 80 hex up
    // could turn negative.
    auto length = static_cast<std::size_t>(static_cast<std::uint8_t>(buffer_[start_]) |
                                           static_cast<std::uint8_t>(buffer_[start_ + 1]) << 8);
    if (!have(2 + length)) {
        if (error_ != 0) return Status::Error;
        wanted_ = length;
        // The length word is not counted: one saying 10 with 4 bytes after it gives 10 and 4.
        present_ = end_ - start_ - 2;
        return Status::Truncated;
    }
    record = std::string_view(buffer_.get() + start_ + 2, length);
    start_ += 2 + length;
    next_offset_ += 2 + length;
    return Status::Record;
}

std::string RecordStreamReader::truncation() const {
    if (in_length_word_) return "the stream ends inside its length word";
    return "its length word says " + std::to_string(wanted_) + (wanted_ == 1 ? " byte" : " bytes") +
           " but the stream ends after " + std::to_string(present_);
}

void write_stream_record(Output &out, std::string_view record) {
    out.put(static_cast<char>(record.size() & 0xFF));
    out.put(static_cast<char>(record.size() >> 8));
    out.write(record);
}

}  // namespace tallow::cli
