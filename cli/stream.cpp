#include "cli/stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <future>
#include <iostream>
#include <thread>

#include "cli/failure.h"

namespace tallow::cli {
namespace {

// Input is read in blocks that fit in the L2 cache with the output they make.
constexpr std::size_t kBlock = std::size_t{128} << 10;
// The output gathered before it is written.
constexpr std::size_t kFlushAt = std::size_t{128} << 10;
// A thread's share of the input: whole lines of about this many bytes.
constexpr std::size_t kChunk = std::size_t{1} << 20;
// Inputs at least this large are split over threads when the run does not say.
constexpr std::uint64_t kThreadedFrom = std::uint64_t{16} << 20;

// An open input, closed when it goes (standard input is left open).
class InputFile {
public:
    InputFile(const StreamInput &in, StreamReport &report) : name_(in.name()) {
        if (in.path == "-") {
            fd_ = STDIN_FILENO;
        } else {
            fd_ = ::open(in.path.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd_ < 0) {
                report.unreadable = true;
                report.say("cannot read " + name_ + ": " + std::strerror(errno));
                return;
            }
            owned_ = true;
        }
        struct stat st {};
        if (::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode)) size_ = static_cast<std::uint64_t>(st.st_size);
    }
    ~InputFile() {
        if (owned_) ::close(fd_);
    }
    InputFile(const InputFile &) = delete;
    InputFile &operator=(const InputFile &) = delete;

    bool open() const noexcept { return fd_ >= 0; }
    int fd() const noexcept { return fd_; }
    const std::string &name() const noexcept { return name_; }
    std::uint64_t size() const noexcept { return size_; }

    // Reads up to `len` bytes; 0 at the end. A read error ends the run.
    std::size_t read(char *into, std::size_t len, Output &out) const {
        for (;;) {
            ssize_t got = ::read(fd_, into, len);
            if (got >= 0) return static_cast<std::size_t>(got);
            if (errno == EINTR) continue;
            int error = errno;
            out.flush();
            usage_error("cannot read " + name_ + ": " + std::strerror(error));
        }
    }
    // Reads until `len` bytes are in or the input ends; the bytes read.
    std::size_t read_full(char *into, std::size_t len, Output &out) const {
        std::size_t have = 0;
        while (have < len) {
            std::size_t got = read(into + have, len - have, out);
            if (got == 0) break;
            have += got;
        }
        return have;
    }

private:
    std::string name_;
    int fd_ = -1;
    bool owned_ = false;
    std::uint64_t size_ = 0;
};

// What the lines of one block gave besides their output.
struct Answered {
    std::uint64_t lines = 0;               // lines answered
    std::vector<std::uint64_t> too_long;   // their numbers within the block, from 1, whose result did not fit
    bool long_line = false;                // stopped at line `lines` + 1, longer than 65535 bytes
};

// Answers the lines in the n bytes at p, each ended by '\n', and the bytes after the last
// '\n' too when `last` (the input ends there); each result and a '\n' go to `out`.
// Returns the offset of the first byte not answered: the start of an unfinished line, or
// of a line longer than 65535 bytes (long_line).
std::size_t answer_lines(const char *p, std::size_t n, bool last, LineOp &op, OutBytes &out, Answered &a) {
    std::size_t at = 0;
    while (at < n) {
        const void *newline = std::memchr(p + at, '\n', n - at);
        std::size_t len = newline != nullptr ? static_cast<std::size_t>(static_cast<const char *>(newline) - (p + at)) : n - at;
        if (len > kMaxLine) {
            a.long_line = true;
            return at;
        }
        if (newline == nullptr && !last) return at;
        ++a.lines;
        if (!op.apply(std::string_view(p + at, len), out)) a.too_long.push_back(a.lines);
        out.put('\n');
        at += len + (newline != nullptr ? 1 : 0);
    }
    return at;
}

// The message for a result that did not fit.
std::string too_long_message(const std::string &name, std::uint64_t line) {
    return name + ": line " + std::to_string(line) +
           ": the result is longer than 65535 bytes, more than a host string holds; an empty line is written for it";
}

[[noreturn]] void long_line(const std::string &name, std::uint64_t line, Output &out) {
    out.flush();
    usage_error(name + ": line " + std::to_string(line) + " is longer than 65535 bytes, more than a host string holds");
}

// Reports the lines of a block whose result did not fit; `before` lines came earlier.
void report_block(const Answered &a, std::uint64_t before, const std::string &name, StreamReport &report) {
    for (std::uint64_t k : a.too_long) {
        ++report.too_long;
        report.say(too_long_message(name, before + k));
    }
}

// One input on the calling thread, block by block.
void engine_one_thread(LineOp &op, const InputFile &in, Output &out, StreamReport &report) {
    std::unique_ptr<char[]> buffer(new char[kBlock + kMaxLine + 1]);
    OutBytes results;
    std::size_t carried = 0;  // an unfinished line from the block before, at most kMaxLine bytes
    std::uint64_t before = 0;
    for (;;) {
        std::size_t got = in.read(buffer.get() + carried, kBlock, out);
        bool last = got == 0;
        std::size_t n = carried + got;
        Answered a;
        std::size_t used = answer_lines(buffer.get(), n, last, op, results, a);
        report_block(a, before, in.name(), report);
        before += a.lines;
        if (results.size() >= kFlushAt || a.long_line || last) {
            out.write(results.view());
            results.clear();
        }
        if (a.long_line || n - used > kMaxLine) long_line(in.name(), before + 1, out);
        if (last) return;
        carried = n - used;
        std::memmove(buffer.get(), buffer.get() + used, carried);
    }
}

// One chunk of whole lines and what answering them gave.
struct ChunkResult {
    Answered answered;
    OutBytes out;
};

ChunkResult answer_chunk(const OpFactory &make_op, std::shared_ptr<char[]> bytes, std::size_t n, bool last) {
    ChunkResult r;
    std::unique_ptr<LineOp> op = make_op();
    std::size_t used = answer_lines(bytes.get(), n, last, *op, r.out, r.answered);
    if (used < n) r.answered.long_line = true;  // a chunk without a '\n' holds more than one line can
    return r;
}

// One input split into chunks of whole lines, answered on `threads` threads and written
// in their order.
void engine_threads(const OpFactory &make_op, const InputFile &in, Output &out, StreamReport &report,
                    unsigned threads) {
    std::deque<std::future<ChunkResult>> pending;
    std::uint64_t before = 0;
    // Writes the oldest chunk's results; a long line ends the run there.
    auto write_oldest = [&] {
        ChunkResult r = pending.front().get();
        pending.pop_front();
        report_block(r.answered, before, in.name(), report);
        before += r.answered.lines;
        out.write(r.out.view());
        if (r.answered.long_line) long_line(in.name(), before + 1, out);
    };
    std::shared_ptr<char[]> carry;
    std::size_t carried = 0;
    for (bool stop = false; !stop;) {
        std::shared_ptr<char[]> bytes(new char[kChunk]);
        if (carried > 0) std::memcpy(bytes.get(), carry.get(), carried);
        std::size_t n = carried + in.read_full(bytes.get() + carried, kChunk - carried, out);
        bool ends = n < kChunk;  // the input ends in this chunk
        std::size_t whole = n;
        stop = ends;
        if (!ends) {
            const void *newline = ::memrchr(bytes.get(), '\n', n);
            // without a '\n' the chunk is part of one line too long to answer, which ends the run
            if (newline != nullptr) whole = static_cast<std::size_t>(static_cast<const char *>(newline) - bytes.get()) + 1;
            else stop = true;
        }
        carried = n - whole;
        if (carried > 0) {
            carry.reset(new char[carried]);
            std::memcpy(carry.get(), bytes.get() + whole, carried);
        }
        pending.push_back(std::async(std::launch::async, answer_chunk, std::cref(make_op), bytes, whole, ends));
        if (pending.size() >= 2 * threads) write_oldest();
    }
    while (!pending.empty()) write_oldest();
}

}  // namespace

void write_result(const BoundCall &call, std::int64_t result, Output &out) {
    if (call.entry().result == frame::ResultKind::String) {
        OwnedString s(static_cast<HostString>(result));
        out.write(s.bytes());
    } else {
        out.write_number(result);
    }
    out.put('\n');
}

void StreamReport::say(std::string message) {
    if (print) std::cerr << "tallow: " << message << '\n';
    messages.push_back(std::move(message));
}

unsigned default_threads(std::uint64_t bytes) noexcept {
    if (bytes < kThreadedFrom) return 1;
    unsigned cores = std::thread::hardware_concurrency();
    return std::clamp(cores, 1u, 8u);
}

void run_lines(const OpFactory &make_op, const std::vector<StreamInput> &inputs, Output &out, StreamReport &report) {
    std::unique_ptr<LineOp> op = make_op();
    OutBytes result;
    for (const StreamInput &input : inputs) {
        InputFile in(input, report);
        if (!in.open()) continue;
        LineReader reader(in.fd());
        std::string_view line;
        for (bool more = true; more;) {
            switch (reader.next(line)) {
            case LineReader::Status::Line:
                result.clear();
                if (!op->apply(line, result)) {
                    ++report.too_long;
                    report.say(too_long_message(in.name(), reader.line_number()));
                }
                out.write(result.view());
                out.put('\n');
                break;
            case LineReader::Status::End: more = false; break;
            case LineReader::Status::TooLong: long_line(in.name(), reader.line_number(), out);
            case LineReader::Status::Error:
                out.flush();
                usage_error("cannot read " + in.name() + ": " + std::strerror(reader.error()));
            }
        }
    }
}

void run_engine(const OpFactory &make_op, const std::vector<StreamInput> &inputs, Output &out, StreamReport &report,
                unsigned threads) {
    std::unique_ptr<LineOp> op;
    for (const StreamInput &input : inputs) {
        InputFile in(input, report);
        if (!in.open()) continue;
        unsigned n = threads != 0 ? threads : default_threads(in.size());
        if (n > 1) {
            engine_threads(make_op, in, out, report, n);
            continue;
        }
        if (!op) op = make_op();
        engine_one_thread(*op, in, out, report);
    }
}

}  // namespace tallow::cli
