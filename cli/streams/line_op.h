// One stream command's work on one line, prepared once per run: the stream engine and the
// line-by-line path both drive it.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>

#include "cli/streams/stream_job.h"

namespace tallow::cli {

// A growing run of output bytes that operations append to in place.
class OutBytes {
public:
    OutBytes() = default;
    OutBytes(const OutBytes &) = delete;
    OutBytes &operator=(const OutBytes &) = delete;
    OutBytes(OutBytes &&other) noexcept
        : data_(std::move(other.data_)), size_(std::exchange(other.size_, 0)), capacity_(std::exchange(other.capacity_, 0)) {}

    // Room for `n` more bytes at the end; commit() then says how many were written.
    char *room(std::size_t n) {
        if (capacity_ - size_ < n) grow(n);
        return data_.get() + size_;
    }
    void commit(std::size_t n) noexcept { size_ += n; }
    void append(std::string_view bytes) {
        if (bytes.empty()) return;
        std::memcpy(room(bytes.size()), bytes.data(), bytes.size());
        size_ += bytes.size();
    }
    void put(char c) {
        if (size_ == capacity_) grow(1);
        data_[size_++] = c;
    }
    void append_number(long value);
    // Drops the bytes after the first `n`.
    void truncate(std::size_t n) noexcept { size_ = n < size_ ? n : size_; }
    void clear() noexcept { size_ = 0; }
    std::size_t size() const noexcept { return size_; }
    std::string_view view() const noexcept { return {data_.get(), size_}; }

private:
    struct Release {
        void operator()(char *p) const noexcept;
    };
    void grow(std::size_t n);
    std::unique_ptr<char[], Release> data_;
    std::size_t size_ = 0, capacity_ = 0;
};

class LineOp {
public:
    virtual ~LineOp() = default;
    // Appends the command's result for `line` (at most 65535 bytes, without its '\n') to
    // `out`, without a '\n'. False when the result would be longer than a host string
    // holds (65535 bytes): nothing is appended then.
    virtual bool apply(std::string_view line, OutBytes &out) = 0;

    // For a character operation (-u): the byte offset of the first sequence that is not
    // valid UTF-8 in the line that the last apply() wrote unchanged for that reason;
    // npos when it wrote a result. Byte operations never refuse a line.
    virtual std::size_t not_utf8() const noexcept { return std::string_view::npos; }

    // True when the operation works byte by byte and keeps every '\n' of its input, so
    // that it may be handed runs of whole lines at once (apply_run) with the same result.
    virtual bool takes_runs() const noexcept { return false; }
    // The results of the lines of `run` (at most 65535 bytes: whole lines, each with its
    // '\n', or one line without it) appended to `out`, each with its '\n' as in `run`.
    virtual void apply_run(std::string_view run, OutBytes &out) { apply(run, out); }
};

// The operation over the exports, one host string call per line: the model that the
// engine's output is held to. A usage error when the build lacks the export.
std::unique_ptr<LineOp> make_export_op(const StreamJob &job);

// The operation over the C++ interface, with its tables and sets built once: what the
// engine runs. Several may run at once on different threads.
std::unique_ptr<LineOp> make_fast_op(const StreamJob &job);

}  // namespace tallow::cli
