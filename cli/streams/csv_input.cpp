/*
 * Hands out one record per call from a sliding buffer, or from bytes already in memory. next looks
 * for a whole record in the unread bytes from start_ to end_; when they hold only the start of
 * one, fill moves that part to the front, reads more, and the search begins again at the record's
 * first byte. Views given out point into the buffer, so they do not survive the next call.
 */
#include "cli/streams/csv_input.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "cli/output/line_io.h"

namespace tallow::cli {
namespace {
constexpr std::size_t kBlock = std::size_t{128} << 10;
// Leaves room for an unfinished record near the length limit in front of newly read bytes.
constexpr std::size_t kCapacity = kBlock + kMaxLine + 1;
}  // namespace

RecordInput::RecordInput(int fd, std::string name, bool csv, char delimiter)
    : fd_(fd), name_(std::move(name)), csv_(csv), delimiter_(delimiter), owned_(new char[kCapacity]) {
    data_ = owned_.get();
}

// The whole input counts as read from the start: eof_ is set and no buffer is allocated.
RecordInput::RecordInput(std::string_view bytes, std::string name, bool csv, char delimiter)
    : name_(std::move(name)), csv_(csv), delimiter_(delimiter), data_(bytes.data()), end_(bytes.size()), eof_(true) {}

bool RecordInput::fill() {
    if (start_ > 0) {  // the unfinished record to the front
        std::memmove(owned_.get(), owned_.get() + start_, end_ - start_);
        end_ -= start_;
        // Keeps offsets true to the input after the move: data_[0] now stands for input byte
        // consumed_.
        consumed_ += start_;
        start_ = 0;
    }
    // Short reads, as from a pipe, are gathered until a block is held, the buffer is full or the
    // input ends.
    while (!eof_ && end_ < kCapacity) {
        ssize_t got = ::read(fd_, owned_.get() + end_, std::min(kBlock, kCapacity - end_));
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (got == 0) eof_ = true;
        end_ += static_cast<std::size_t>(got);
        if (end_ - start_ >= kBlock) break;
    }
    return true;
}

RecordInput::Status RecordInput::fail(Status status, std::string message) {
    message_ = std::move(message);
    return status;
}

RecordInput::Status RecordInput::next() {
    for (;;) {
        if (csv_ && !reader_) {
            reader_.emplace(std::string_view(data_ + start_, end_ - start_), eof_, delimiter_);
            view_start_ = start_;
        }
        // Stored in number_ only on success, so a failure message names the record that failed,
        // one past the last good one.
        const std::uint64_t number = number_ + 1;
        auto where = [&] { return name_ + ": record " + std::to_string(number); };
        std::size_t begin = 0, end = 0, next = 0;  // offsets in data_
        bool got = false;
        if (csv_) {
            text::CsvFault fault;
            switch (reader_->next(record_, fault)) {
            case text::CsvReader::Status::Record:
                begin = view_start_ + record_.begin;
                end = view_start_ + record_.end;
                next = view_start_ + reader_->pos();
                got = true;
                break;
            case text::CsvReader::Status::End: return Status::End;
            case text::CsvReader::Status::Malformed:
                return fail(Status::Malformed, where() + " at byte " +
                                                   std::to_string(consumed_ + view_start_ + fault.offset) + ": " +
                                                   fault.reason);
            case text::CsvReader::Status::More: break;
            }
        } else {
            const std::size_t n = end_ - start_;
            if (n == 0 && eof_) return Status::End;
            const void *newline = n > 0 ? std::memchr(data_ + start_, '\n', n) : nullptr;
            if (newline != nullptr || eof_) {
                begin = start_;
                end = newline != nullptr ? static_cast<std::size_t>(static_cast<const char *>(newline) - data_) : end_;
                // For "ab\ncd" the first line is bytes 0 to 2 with next at 3; the second has no
                // LF, so at the end of input it runs to 5 and next is 5, which makes the following
                // call return End.
                next = newline != nullptr ? end + 1 : end_;
                got = true;
            }
        }
        if (got) {
            if (end - begin > kMaxLine)
                return fail(Status::TooLong, where() + " is longer than 65535 bytes, more than a host string holds");
            bytes_ = std::string_view(data_ + begin, end - begin);
            start_ = next;
            number_ = number;
            return Status::Record;
        }
        // the rest is the start of a record that the bytes read so far do not end
        if (end_ - start_ > kMaxLine + 2)  // longer than a record and its CRLF
            return fail(Status::TooLong, where() + " is longer than 65535 bytes, more than a host string holds");
        // The reader views bytes that fill is about to move, so it is dropped first and rebuilt at
        // start_ on the next pass.
        reader_.reset();
        if (!fill()) return fail(Status::Error, "cannot read " + name_ + ": " + std::strerror(errno));
    }
}

}  // namespace tallow::cli
