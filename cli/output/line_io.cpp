#include "cli/output/line_io.h"

#include <time.h>
#include <unistd.h>

#include <atomic>

#include <cerrno>
#include <charconv>
#include <cstring>

#include "cli/output/system_calls.h"

namespace tallow::cli {

LineReader::LineReader(int fd) : fd_(fd), buffer_(new char[kCapacity]) {}

// Reads more bytes behind those not yet given out, moving those to the front first.
// False at the end of input or on an error.
bool LineReader::fill() {
    if (start_ > 0) {
        std::memmove(buffer_.get(), buffer_.get() + start_, end_ - start_);
        end_ -= start_;
        start_ = 0;
    }
    for (;;) {
        ssize_t got = sys::read(fd_, buffer_.get() + end_, kCapacity - end_);
        if (got > 0) {
            end_ += static_cast<std::size_t>(got);
            began_ = true;
            return true;
        }
        if (got == 0) {
            eof_ = true;
            began_ = true;
            return false;
        }
        if (errno != EINTR) {
            error_ = errno;
            return false;
        }
    }
}

LineReader::Status LineReader::next(std::string_view &line) {
    std::size_t searched = start_;  // bytes before this hold no '\n'
    for (;;) {
        auto *newline = static_cast<char *>(std::memchr(buffer_.get() + searched, '\n', end_ - searched));
        if (newline != nullptr) {
            ++line_number_;
            auto len = static_cast<std::size_t>(newline - (buffer_.get() + start_));
            if (len > kMaxLine) return Status::TooLong;
            line = std::string_view(buffer_.get() + start_, len);
            start_ += len + 1;
            return Status::Line;
        }
        if (end_ - start_ > kMaxLine) {
            ++line_number_;
            return Status::TooLong;
        }
        searched = end_ - start_;
        if (eof_ || !fill()) {
            if (error_ != 0) return Status::Error;
            if (start_ == end_) return Status::End;
            ++line_number_;
            line = std::string_view(buffer_.get() + start_, end_ - start_);
            start_ = end_;
            return Status::Line;
        }
        // fill() moved the unread bytes to the front
    }
}

namespace {

std::atomic<int> g_writing{0};          // threads inside Output::write_all
std::atomic<bool> g_held{false};        // the process is about to end: no write may start
thread_local bool t_writing = false;    // this thread is inside Output::write_all

// Marks a write under way for its scope; blocks for good when the process is about to end.
class WriteUnderWay {
public:
    WriteUnderWay() {
        for (;;) {
            g_writing.fetch_add(1);
            if (!g_held.load()) break;
            g_writing.fetch_sub(1);
            for (;;) ::pause();  // the handler ends the process
        }
        t_writing = true;
    }
    ~WriteUnderWay() {
        t_writing = false;
        g_writing.fetch_sub(1);
    }
    WriteUnderWay(const WriteUnderWay &) = delete;
    WriteUnderWay &operator=(const WriteUnderWay &) = delete;
};

}  // namespace

void hold_writes_for_exit() noexcept {
    g_held.store(true);
    int self = t_writing ? 1 : 0;
    struct timespec pause_for {0, 1000000};
    while (g_writing.load() > self) ::nanosleep(&pause_for, nullptr);
}

Output::Output(int fd) : fd_(fd), buffer_(new char[kCapacity]) {}

Output::~Output() { flush(); }

void Output::write_all(const char *bytes, std::size_t len) {
    if (len == 0) return;
    WriteUnderWay under_way;
    while (len > 0 && error_ == 0) {
        ssize_t put = sys::write(fd_, bytes, len);
        if (put >= 0) {
            bytes += put;
            len -= static_cast<std::size_t>(put);
        } else if (errno != EINTR) {
            error_ = errno;
        }
    }
}

void Output::write(std::string_view bytes) {
    if (bytes.empty()) return;  // an empty result may have no bytes to point at
    if (bytes.size() > kCapacity - used_) {
        flush();
        if (bytes.size() >= kCapacity) {
            write_all(bytes.data(), bytes.size());
            return;
        }
    }
    std::memcpy(buffer_.get() + used_, bytes.data(), bytes.size());
    used_ += bytes.size();
}

void Output::write_number(std::int64_t value) {
    char digits[24];
    auto result = std::to_chars(digits, digits + sizeof digits, value);
    write(std::string_view(digits, static_cast<std::size_t>(result.ptr - digits)));
}

bool Output::flush() {
    write_all(buffer_.get(), used_);
    used_ = 0;
    return error_ == 0;
}

}  // namespace tallow::cli
