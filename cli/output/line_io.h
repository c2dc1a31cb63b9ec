// Buffered input by lines and buffered output, straight on file descriptors: the
// stream commands' hot path makes no allocation per line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace tallow::cli {

// The longest line a host string can hold.
inline constexpr std::size_t kMaxLine = 65535;

// Reads lines ended by '\n' (the '\n' is not part of the line; every other byte is).
// A last line without '\n' is a line too.
class LineReader {
public:
    enum class Status { Line, End, TooLong, Error };

    explicit LineReader(int fd);

    // The next line, valid until the next call. TooLong when a line has more than
    // kMaxLine bytes; Error when reading fails (see error()).
    Status next(std::string_view &line);

    // The number of the line that next() gave or stopped at, from 1.
    std::uint64_t line_number() const noexcept { return line_number_; }
    int error() const noexcept { return error_; }
    // True once a read has given bytes or the end: an Error before that is the input's
    // first read failing (a directory, a file that cannot be read at all).
    bool began() const noexcept { return began_; }

private:
    static constexpr std::size_t kCapacity = 1 << 20;  // holds a whole line of kMaxLine and more
    bool fill();

    int fd_;
    std::unique_ptr<char[]> buffer_;
    std::size_t start_ = 0, end_ = 0;
    bool eof_ = false;
    bool began_ = false;
    std::uint64_t line_number_ = 0;
    int error_ = 0;
};

// For a signal handler about to end the process (a mapped file cut short): waits until no
// other thread is inside a write of an Output, and keeps any from starting one, so that
// the output ends where a whole write ended. Async-signal-safe; returns at once when
// called on a thread that is itself writing.
void hold_writes_for_exit() noexcept;

// Collects output and writes it in large blocks; writes what is left when it is
// destroyed. A failed write is remembered (error()) and later output is dropped.
class Output {
public:
    explicit Output(int fd);
    ~Output();
    Output(const Output &) = delete;
    Output &operator=(const Output &) = delete;

    void write(std::string_view bytes);
    void put(char c) {
        if (used_ == kCapacity) flush();
        buffer_[used_++] = c;
    }
    void write_number(std::int64_t value);
    // Writes everything collected; false when a write has failed.
    bool flush();
    int error() const noexcept { return error_; }

private:
    static constexpr std::size_t kCapacity = 1 << 16;
    void write_all(const char *bytes, std::size_t len);

    int fd_;
    std::unique_ptr<char[]> buffer_;
    std::size_t used_ = 0;
    int error_ = 0;
};

}  // namespace tallow::cli
