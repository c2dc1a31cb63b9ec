#include "cli/streams/stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <iostream>
#include <thread>

#include "cli/failure.h"
#include "cli/streams/file_map.h"
#include "tallow11/tallow11.hpp"

namespace tallow::cli {
namespace {

// The output gathered before it is written.
constexpr std::size_t kFlushAt = std::size_t{128} << 10;
// The size a pipe read from is enlarged to.
constexpr int kPipeSize = 1 << 20;
// Inputs at least this large are split over threads when the run does not say.
constexpr std::uint64_t kThreadedFrom = std::uint64_t{16} << 20;

// An open input, closed when it goes (standard input is left open). One that cannot be
// opened, a directory, or one whose first read fails is named in the report and skipped:
// the later inputs are still read.
class InputFile {
public:
    InputFile(const StreamInput &in, StreamReport &report) : name_(in.name()), report_(&report) {
        if (in.path == "-") {
            fd_ = STDIN_FILENO;
        } else {
            fd_ = ::open(in.path.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd_ < 0) {
                refuse(errno);
                return;
            }
            owned_ = true;
        }
        struct stat st {};
        if (::fstat(fd_, &st) == 0 && S_ISDIR(st.st_mode)) {
            refuse(EISDIR);
            if (owned_) ::close(fd_);
            fd_ = -1;
            owned_ = false;
            return;
        }
        if (::fstat(fd_, &st) == 0 && S_ISFIFO(st.st_mode)) enlarge_pipe();
        if (::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode)) {
            off_t at = ::lseek(fd_, 0, SEEK_CUR);  // standard input may have been read from already
            if (at >= 0 && at <= st.st_size) {
                regular_ = true;
                start_ = static_cast<std::uint64_t>(at);
                size_ = static_cast<std::uint64_t>(st.st_size) - start_;
            }
        }
    }
    ~InputFile() {
        if (owned_) ::close(fd_);
    }
    InputFile(const InputFile &) = delete;
    InputFile &operator=(const InputFile &) = delete;

    bool open() const noexcept { return fd_ >= 0; }
    int fd() const noexcept { return fd_; }
    const std::string &name() const noexcept { return name_; }
    // The bytes left to read of a regular file (0 for anything else).
    std::uint64_t size() const noexcept { return size_; }
    // Leaves a regular file's offset at its end, as reading it through would: a shell
    // that gave it as standard input may go on reading from there.
    void read_through() const noexcept {
        if (regular_) ::lseek(fd_, static_cast<off_t>(start_ + size_), SEEK_SET);
    }
    // Where the input began in the file (standard input may have been read from already).
    std::uint64_t start() const noexcept { return start_; }
    // True for a regular file, which read_at can read anywhere.
    bool regular() const noexcept { return regular_; }

    // Reads up to `len` bytes from `at` bytes after where the input began, until they are
    // in or the file ends; the bytes read, or -1 with errno set.
    long read_at(char *into, std::size_t len, std::uint64_t at) const {
        std::size_t have = 0;
        while (have < len) {
            ssize_t got = ::pread(fd_, into + have, len - have, static_cast<off_t>(start_ + at + have));
            if (got == 0) break;
            if (got < 0) {
                if (errno == EINTR) continue;
                return -1;
            }
            have += static_cast<std::size_t>(got);
        }
        return static_cast<long>(have);
    }

    // Reads up to `len` bytes; 0 at the end. A first read that fails is named and ends
    // this input as if it were empty; a later read error ends the run.
    std::size_t read(char *into, std::size_t len, Output &out) const {
        for (;;) {
            ssize_t got = ::read(fd_, into, len);
            if (got >= 0) {
                began_ = true;
                return static_cast<std::size_t>(got);
            }
            if (errno == EINTR) continue;
            int error = errno;
            if (!began_) {
                began_ = true;
                refuse(error);
                return 0;
            }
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

    // Names the input as unreadable for `error`, in the report.
    void refuse(int error) const {
        report_->unreadable = true;
        report_->say("cannot read " + name_ + ": " + std::strerror(error));
    }

private:
    // A pipe holds 64 KiB unless asked: enlarged, each read takes a writer's whole writes
    // and the two sides wake each other less often. The largest size an unprivileged
    // process may set, 1 MiB by default; the pipe stays as it is when that is refused.
    void enlarge_pipe() const noexcept {
        int have = ::fcntl(fd_, F_GETPIPE_SZ);
        if (have >= 0 && have < kPipeSize) ::fcntl(fd_, F_SETPIPE_SZ, kPipeSize);
    }

    std::string name_;
    StreamReport *report_;
    mutable bool began_ = false;  // a read has given bytes or the end
    int fd_ = -1;
    bool owned_ = false;
    bool regular_ = false;
    std::uint64_t start_ = 0, size_ = 0;
};

// What the lines of one block gave besides their output.
struct Answered {
    std::uint64_t lines = 0;               // lines answered
    std::vector<std::uint64_t> too_long;   // their numbers within the block, from 1, whose result did not fit
    // lines (numbers within the block) that are not valid UTF-8, with the offset of the
    // first bad byte in each
    std::vector<std::pair<std::uint64_t, std::size_t>> not_utf8;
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
        else if (std::size_t bad = op.not_utf8(); bad != std::string_view::npos) a.not_utf8.emplace_back(a.lines, bad);
        out.put('\n');
        at += len + (newline != nullptr ? 1 : 0);
    }
    return at;
}

// answer_lines for an operation that takes runs of lines: each run ends at the last '\n'
// within 65535 bytes, so that no line in it is longer than that; its lines are counted in
// one scan (a count of '\n' delimiters, through the C++ interface).
std::size_t answer_runs(const char *p, std::size_t n, bool last, LineOp &op, OutBytes &out, Answered &a) {
    std::size_t at = 0;
    while (at < n) {
        const std::size_t span = std::min(n - at, kMaxLine);
        if (const void *newline = ::memrchr(p + at, '\n', span); newline != nullptr) {
            std::size_t end = static_cast<std::size_t>(static_cast<const char *>(newline) - p) + 1;
            std::string_view run(p + at, end - at);
            op.apply_run(run, out);
            a.lines += static_cast<std::uint64_t>(tallow::count_delimiters(run, "\n"));
            at = end;
        } else if (span == n - at) {  // the rest holds no '\n'
            if (!last) break;         // a line that the next block ends
            op.apply_run(std::string_view(p + at, n - at), out);
            out.put('\n');
            ++a.lines;
            at = n;
        } else if (p[at + kMaxLine] == '\n') {  // a line of exactly 65535 bytes
            op.apply_run(std::string_view(p + at, kMaxLine), out);
            out.put('\n');
            ++a.lines;
            at += kMaxLine + 1;
        } else {
            a.long_line = true;
            break;
        }
    }
    return at;
}

// Answers the lines of a block by the way the operation takes them.
std::size_t answer(const char *p, std::size_t n, bool last, LineOp &op, OutBytes &out, Answered &a) {
    return op.takes_runs() ? answer_runs(p, n, last, op, out, a) : answer_lines(p, n, last, op, out, a);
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

// The message for a line that is not valid UTF-8 (-u).
std::string not_utf8_message(const std::string &name, std::uint64_t line, std::size_t offset) {
    return name + ": line " + std::to_string(line) + ": not valid UTF-8 at byte offset " + std::to_string(offset) +
           "; the line is written unchanged";
}

// Reports the lines of a block whose result did not fit, and those that are not UTF-8, in
// the order of their lines; `before` lines came earlier.
void report_block(const Answered &a, std::uint64_t before, const std::string &name, StreamReport &report) {
    std::size_t u = 0;
    for (std::uint64_t k : a.too_long) {
        for (; u < a.not_utf8.size() && a.not_utf8[u].first < k; ++u) {
            ++report.not_utf8;
            report.say(not_utf8_message(name, before + a.not_utf8[u].first, a.not_utf8[u].second));
        }
        ++report.too_long;
        report.say(too_long_message(name, before + k));
    }
    for (; u < a.not_utf8.size(); ++u) {
        ++report.not_utf8;
        report.say(not_utf8_message(name, before + a.not_utf8[u].first, a.not_utf8[u].second));
    }
}

// One input on the calling thread, block by block.
void engine_one_thread(LineOp &op, const InputFile &in, Output &out, StreamReport &report, std::size_t block) {
    std::unique_ptr<char[]> buffer(new char[block + kMaxLine + 1]);
    OutBytes results;
    std::size_t carried = 0;  // an unfinished line from the block before, at most kMaxLine bytes
    std::uint64_t before = 0;
    for (;;) {
        std::size_t got = in.read(buffer.get() + carried, block, out);
        bool last = got == 0;
        std::size_t n = carried + got;
        Answered a;
        std::size_t used = answer(buffer.get(), n, last, op, results, a);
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

// One part of an input in the pool below: its bytes and what answering them gave. A
// slot is reused part after part, so that its buffers are made once per run.
struct Slot {
    // what to answer
    std::uint64_t begin = 0;  // a regular file: where the part begins
    std::unique_ptr<char[]> bytes;  // the part's bytes (a pipe: filled by the reader)
    std::size_t room = 0;           // the bytes it has room for
    std::size_t n = 0;
    bool ends = false;  // a pipe: the input ends with these bytes
    // what answering gave
    Answered answered;
    OutBytes out;
    int read_error = 0;
    std::exception_ptr failure;
    bool done = false;
};

// The lines of a regular file that begin in bytes [begin, begin + chunk), read with
// read_at: from just before `begin` (to tell whether a line begins there) to far enough
// past the part's end to hold its last line.
void answer_part(const InputFile &in, const FileMap *map, std::size_t chunk, LineOp &op, Slot &slot) {
    const std::uint64_t begin = slot.begin;
    const std::size_t back = begin == 0 ? 0 : 1;
    const std::size_t want = back + chunk + kMaxLine + 1;
    const char *p = nullptr;
    std::size_t n = 0;
    if (map != nullptr) {
        p = map->data() + (begin - back);
        n = static_cast<std::size_t>(std::min<std::uint64_t>(want, map->size() - (begin - back)));
    } else {
        long got = in.read_at(slot.bytes.get(), std::min<std::uint64_t>(want, slot.room), begin - back);
        if (got < 0) {
            slot.read_error = errno;
            return;
        }
        p = slot.bytes.get();
        n = static_cast<std::size_t>(got);
    }
    const bool ends = n < want;  // the file ends in these bytes
    const std::size_t limit = back + chunk;  // lines that begin before this are the part's
    std::size_t start = 0;
    if (back != 0) {
        const void *newline = n > 0 ? std::memchr(p, '\n', n) : nullptr;
        if (newline == nullptr) return;  // no line begins here
        start = static_cast<std::size_t>(static_cast<const char *>(newline) - p) + 1;
    }
    if (start >= limit || start >= n) return;
    // the end of the line that holds the part's last byte
    std::size_t end = n;
    if (limit < n) {
        const void *newline = std::memchr(p + limit - 1, '\n', n - (limit - 1));
        if (newline != nullptr) end = static_cast<std::size_t>(static_cast<const char *>(newline) - p) + 1;
    }
    std::size_t used = answer(p + start, end - start, ends && end == n, op, slot.out, slot.answered);
    if (used < end - start) slot.answered.long_line = true;  // no '\n' within the longest line's reach
}

// A chunk of whole lines that the reader of a pipe put in the slot.
void answer_chunk(LineOp &op, Slot &slot) {
    std::size_t used = answer(slot.bytes.get(), slot.n, slot.ends, op, slot.out, slot.answered);
    if (used < slot.n) slot.answered.long_line = true;  // a chunk without a '\n' holds more than one line can
}

// Threads that answer the parts of one input, each with an operation of its own, and
// slots that the calling thread fills, hands out and writes in their order. The threads
// are stopped and joined when the pool goes, also when the run ends early.
class PartPool {
public:
    PartPool(const OpFactory &make_op, const InputFile &in, const FileMap *map, unsigned threads, std::size_t chunk)
        : in_(in), map_(map), chunk_(chunk), slots_(2 * threads) {
        // a part of a regular file is read with one byte before it and a line after it
        std::size_t room = 1 + chunk + kMaxLine + 1;
        if (in.regular() && in.size() + 2 < room) room = static_cast<std::size_t>(in.size()) + 2;
        if (map != nullptr) room = 0;  // read in place
        for (Slot &s : slots_) {
            if (room > 0) s.bytes.reset(new char[room]);
            s.room = room;
        }
        for (unsigned i = 0; i < threads; ++i) workers_.emplace_back([this, &make_op] { work(make_op); });
    }
    ~PartPool() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        wake_workers_.notify_all();
        for (std::thread &t : workers_) t.join();
    }
    PartPool(const PartPool &) = delete;
    PartPool &operator=(const PartPool &) = delete;

    std::size_t slots() const noexcept { return slots_.size(); }
    // Slot k of the run's parts, free once part k - slots() is written.
    Slot &slot(std::uint64_t k) noexcept { return slots_[k % slots_.size()]; }

    // Hands slot k, filled, to the threads.
    void hand_out(std::uint64_t k) {
        Slot &s = slot(k);
        s.answered = Answered();
        s.out.clear();
        s.read_error = 0;
        s.failure = nullptr;
        s.done = false;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            queue_.push_back(&s);
        }
        wake_workers_.notify_one();
    }
    // Waits until slot k is answered; a failure of its thread is thrown here.
    Slot &wait(std::uint64_t k) {
        Slot &s = slot(k);
        std::unique_lock<std::mutex> lock(mutex_);
        done_.wait(lock, [&] { return s.done; });
        if (s.failure) std::rethrow_exception(s.failure);
        return s;
    }

private:
    void work(const OpFactory &make_op) {
        std::unique_ptr<LineOp> op;
        std::exception_ptr made;
        try {
            op = make_op();
        } catch (...) {
            made = std::current_exception();
        }
        for (;;) {
            Slot *s = nullptr;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                wake_workers_.wait(lock, [&] { return stop_ || !queue_.empty(); });
                if (stop_) return;
                s = queue_.front();
                queue_.pop_front();
            }
            try {
                if (made) std::rethrow_exception(made);
                if (in_.regular()) answer_part(in_, map_, chunk_, *op, *s);
                else answer_chunk(*op, *s);
            } catch (...) {
                s->failure = std::current_exception();
            }
            {
                std::lock_guard<std::mutex> lock(mutex_);
                s->done = true;
            }
            done_.notify_all();
        }
    }

    const InputFile &in_;
    const FileMap *map_;
    std::size_t chunk_;
    std::vector<Slot> slots_;
    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable wake_workers_, done_;
    std::deque<Slot *> queue_;
    bool stop_ = false;
};

// One input answered on `threads` threads and written in order: a regular file in parts
// of `chunk` bytes that each thread reads itself, anything else in chunks of whole lines
// read here.
void engine_threads(const OpFactory &make_op, const InputFile &in, const FileMap *map, Output &out,
                    StreamReport &report, unsigned threads, std::size_t chunk) {
    PartPool pool(make_op, in, map, threads, chunk);
    std::uint64_t before = 0, handed = 0, written = 0;
    // Writes the oldest part's results; a long line ends the run there.
    auto write_oldest = [&] {
        Slot &s = pool.wait(written++);
        if (s.read_error != 0) {
            out.flush();
            usage_error("cannot read " + in.name() + ": " + std::strerror(s.read_error));
        }
        report_block(s.answered, before, in.name(), report);
        before += s.answered.lines;
        out.write(s.out.view());
        if (s.answered.long_line) long_line(in.name(), before + 1, out);
    };
    if (in.regular()) {
        for (std::uint64_t begin = 0; begin < in.size(); begin += chunk) {
            if (handed - written == pool.slots()) write_oldest();
            pool.slot(handed).begin = begin;
            pool.hand_out(handed++);
        }
    } else {
        std::unique_ptr<char[]> carry(new char[chunk]);
        std::size_t carried = 0;
        for (bool stop = false; !stop;) {
            if (handed - written == pool.slots()) write_oldest();
            Slot &s = pool.slot(handed);
            char *bytes = s.bytes.get();
            if (carried > 0) std::memcpy(bytes, carry.get(), carried);
            std::size_t n = carried + in.read_full(bytes + carried, chunk - carried, out);
            s.ends = n < chunk;  // the input ends in this chunk
            stop = s.ends;
            std::size_t whole = n;
            if (!s.ends) {
                const void *newline = ::memrchr(bytes, '\n', n);
                // without a '\n' the chunk is part of one line too long to answer, which ends the run
                if (newline != nullptr) whole = static_cast<std::size_t>(static_cast<const char *>(newline) - bytes) + 1;
                else stop = true;
            }
            carried = n - whole;
            if (carried > 0) std::memcpy(carry.get(), bytes + whole, carried);
            s.n = whole;
            pool.hand_out(handed++);
        }
    }
    while (written < handed) write_oldest();
}

}  // namespace

void StreamReport::say(std::string message) {
    if (print) std::cerr << "tallow: " << printable(message) << '\n';
    messages.push_back(std::move(message));
}

unsigned default_threads(std::uint64_t bytes) noexcept {
    if (bytes < kThreadedFrom) return 1;
    unsigned cores = std::thread::hardware_concurrency();
    return std::clamp(cores, 1u, 4u);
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
                } else if (std::size_t bad = op->not_utf8(); bad != std::string_view::npos) {
                    ++report.not_utf8;
                    report.say(not_utf8_message(in.name(), reader.line_number(), bad));
                }
                out.write(result.view());
                out.put('\n');
                break;
            case LineReader::Status::End: more = false; break;
            case LineReader::Status::TooLong: long_line(in.name(), reader.line_number(), out);
            case LineReader::Status::Error:
                if (!reader.began()) {  // nothing could be read: named and skipped, like a missing file
                    in.refuse(reader.error());
                    more = false;
                    break;
                }
                out.flush();
                usage_error("cannot read " + in.name() + ": " + std::strerror(reader.error()));
            }
        }
    }
}

void run_engine(const OpFactory &make_op, const std::vector<StreamInput> &inputs, Output &out, StreamReport &report,
                unsigned threads, const EngineSizes &sizes) {
    std::unique_ptr<LineOp> op;
    for (const StreamInput &input : inputs) {
        InputFile in(input, report);
        if (!in.open()) continue;
        if (!op) op = make_op();
        // one thread answers runs of lines at memory speed: more only when asked for
        unsigned n = threads != 0 ? threads : op->takes_runs() ? 1 : default_threads(in.size());
        if (n > 1) {
            // threads read a regular file in place; one thread reads it in blocks, which
            // costs less than mapping it (and unmapping it) page by page
            std::unique_ptr<FileMap> map;
            if (in.regular() && sizes.map) {
                map = std::make_unique<FileMap>(in.fd(), in.start(), in.size(), in.name());
                if (!map->ok()) map.reset();
            }
            // a large file in larger parts: each part handed over costs the writer a wake-up,
            // which a busy machine makes slow
            std::size_t chunk = sizes.chunk;
            if (in.regular() && in.size() / (4 * n) > chunk)
                chunk = static_cast<std::size_t>(std::min<std::uint64_t>(in.size() / (4 * n), 8 * sizes.chunk));
            engine_threads(make_op, in, map.get(), out, report, n, std::max(chunk, kMaxLine + 1));
            in.read_through();
            continue;
        }
        // a pipe is read in blocks as large as it holds, so that no write of its writer is split
        std::size_t block = std::max<std::size_t>(sizes.block, 1);
        if (!in.regular() && block == EngineSizes{}.block) block = kPipeSize;
        engine_one_thread(*op, in, out, report, block);
        in.read_through();
    }
}

}  // namespace tallow::cli
