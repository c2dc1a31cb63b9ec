// Room streams/: the field and text commands and the engine that runs them. A command is
// parsed into a StreamJob, prepared once into a LineOp (over the C++ interface, or over
// the exports for the line-by-line path it is held to), and run on every line of its
// inputs, mapped files read in place and large inputs split over threads. It uses the
// root's messages and argument helpers, call/ for exports bound to their arguments, and
// output/ for buffered output.
//
// Running a stream command over its inputs: every line of every input through one
// prepared LineOp, one result line each. Two drivers give the same bytes: the engine,
// which reads blocks and may split the work by lines over several threads, and the
// line-by-line path, which reads and answers one line at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cli/output/line_io.h"
#include "cli/streams/line_op.h"

namespace tallow::cli {

// Makes one operation; each thread of a run calls it for operations of its own.
using OpFactory = std::function<std::unique_ptr<LineOp>()>;

// An input: a file by its path, or standard input for "-".
struct StreamInput {
    std::string path;
    // How messages name it: the path, or "standard input".
    std::string name() const { return path == "-" ? "standard input" : path; }
};

// What a run met besides its output. Each problem is also printed on standard error as
// "tallow: MESSAGE" when `print` is set.
struct StreamReport {
    bool print = true;
    std::uint64_t too_long = 0;  // results longer than 65535 bytes, each written as an empty line
    std::uint64_t not_utf8 = 0;  // lines that are not valid UTF-8 (-u), each written unchanged
    bool unreadable = false;     // an input could not be opened; the others were read
    std::vector<std::string> messages;

    void say(std::string message);
};

// The line-by-line path: each input read line by line, each line answered and written
// before the next is read.
void run_lines(const OpFactory &make_op, const std::vector<StreamInput> &inputs, Output &out, StreamReport &report);

// The sizes the engine works in. Tests make them small, so that small inputs cross many
// of their edges.
struct EngineSizes {
    std::size_t block = std::size_t{128} << 10;  // read on one thread: fits in L2 with its output
    std::size_t chunk = std::size_t{1} << 20;    // a thread's share: whole lines of about this many bytes
                                                 // (at least one line's worth, 65536)
    bool map = true;                             // regular files read in place (mapped) by threads, not copied
};

// The stream engine: each input read by blocks, lines handed to the operation as views
// into them and results gathered in one output buffer. `threads` 1 works on the calling
// thread; more splits each input into chunks of whole lines answered on that many
// threads and written in order; 0 chooses by the input's size (and one thread for an
// operation that takes runs of lines, which one thread answers at memory speed).
void run_engine(const OpFactory &make_op, const std::vector<StreamInput> &inputs, Output &out, StreamReport &report,
                unsigned threads, const EngineSizes &sizes = {});

// The threads that `run_engine` with 0 uses for an input of `bytes` bytes (0 when unknown).
unsigned default_threads(std::uint64_t bytes) noexcept;

// Both drivers end a run with a usage error (after writing the results of every earlier
// line) for an input line longer than 65535 bytes, naming the input and the line, and for
// an input that cannot be read.

}  // namespace tallow::cli
