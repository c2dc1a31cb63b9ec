// The stream engine held to the line-by-line path over the exports: for every command the
// same output, the same messages and the same end, byte for byte, over generated inputs
// (block and chunk edges, lines crossing them, no final newline, CRLF, zero bytes, lines
// and results at the 65535-byte limit) and on any number of threads.
#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "cli/failure.h"
#include "cli/output/line_io.h"
#include "cli/streams/line_op.h"
#include "cli/streams/stream.h"
#include "support.h"

namespace tallow::cli {
namespace {

using namespace std::string_literals;

struct Outcome {
    std::string out;
    std::vector<std::string> messages;
    std::string failure;  // the message of the usage error that ended the run
    std::uint64_t too_long = 0;
    bool unreadable = false;

    bool operator==(const Outcome &) const = default;
};

std::ostream &operator<<(std::ostream &os, const Outcome &o) {
    os << o.out.size() << " bytes out, failure '" << o.failure << "', " << o.too_long << " too long";
    for (const std::string &m : o.messages) os << "\n  " << m;
    return os;
}

class TempDir {
public:
    TempDir() : dir_(::testing::TempDir() + "tallow-stream-XXXXXX") { EXPECT_NE(::mkdtemp(dir_.data()), nullptr); }
    ~TempDir() { std::system(("rm -rf '" + dir_ + "'").c_str()); }
    std::string file(const std::string &name, const std::string &bytes) const {
        std::string path = dir_ + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    std::string path(const std::string &name) const { return dir_ + "/" + name; }

private:
    std::string dir_;
};

// Standard input replaced by a pipe that a thread fills with the bytes of a file, for as
// long as it lives: the engine reads a pipe in order, a regular file in parts.
class PipedInput {
public:
    explicit PipedInput(const std::string &file) : saved_(::dup(STDIN_FILENO)) {
        std::signal(SIGPIPE, SIG_IGN);  // a run that stops early closes the pipe on the writer
        int ends[2];
        EXPECT_EQ(::pipe(ends), 0);
        ::dup2(ends[0], STDIN_FILENO);
        ::close(ends[0]);
        writer_ = std::thread([file, fd = ends[1]] {
            std::ifstream in(file, std::ios::binary);
            std::string bytes(std::istreambuf_iterator<char>(in), {});
            for (std::size_t at = 0; at < bytes.size();) {
                ssize_t put = ::write(fd, bytes.data() + at, std::min<std::size_t>(bytes.size() - at, 70000));
                if (put <= 0) break;  // the reader stopped early
                at += static_cast<std::size_t>(put);
            }
            ::close(fd);
        });
    }
    ~PipedInput() {
        ::dup2(saved_, STDIN_FILENO);  // closes the read end, so that a writer left blocked ends
        ::close(saved_);
        writer_.join();
    }

private:
    int saved_;
    std::thread writer_;
};

// Runs `job` over `files`: threads 0 is the line-by-line path over the exports, 1 and
// more the engine over the C++ interface on that many threads. A file named "|PATH" is
// read through a pipe on standard input.
// Small sizes, so that inputs of a few hundred kilobytes cross many block and chunk edges.
const EngineSizes kSmall{5000, 70000, true};

Outcome run(const StreamJob &job, std::vector<std::string> files, unsigned threads, const TempDir &dir,
            const EngineSizes &sizes = kSmall) {
    std::unique_ptr<PipedInput> piped;
    for (std::string &f : files)
        if (f[0] == '|') {
            piped = std::make_unique<PipedInput>(f.substr(1));
            f = "-";
        }
    Outcome o;
    std::string out_path = dir.path("out");
    {
        int fd = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        Output out(fd);
        StreamReport report;
        report.print = false;
        std::vector<StreamInput> inputs;
        for (const std::string &f : files) inputs.push_back({f});
        try {
            if (threads == 0) run_lines([&] { return make_export_op(job); }, inputs, out, report);
            else run_engine([&] { return make_fast_op(job); }, inputs, out, report, threads, sizes);
        } catch (const Failure &f) {
            o.failure = f.message;
        }
        out.flush();
        ::close(fd);
        o.messages = report.messages;
        o.too_long = report.too_long;
        o.unreadable = report.unreadable;
    }
    std::ifstream in(out_path, std::ios::binary);
    o.out.assign(std::istreambuf_iterator<char>(in), {});
    return o;
}

StreamJob make(StreamKind kind, std::string delimiter = ",", const char *list = "", long number = 0,
                std::string text = "", std::string to = "") {
    StreamJob job;
    job.kind = kind;
    job.delimiter = std::move(delimiter);
    if (*list != 0) {
        job.fields = FieldList::parse(list, "-n");
        job.columns = is_text(kind);
    }
    job.number = number;
    job.text = std::move(text);
    job.to = std::move(to);
    return job;
}

// Every command, with lists and columns of each kind.
std::vector<StreamJob> jobs() {
    using K = StreamKind;
    std::vector<StreamJob> all = {
        make(K::Get, ",", "3"), make(K::Get, ",", "1,3-4"), make(K::Get, ",", "2-"), make(K::Get, ",", "L"),
        make(K::Get, ",", "L2-L,1"), make(K::Get, "::", "-2"), make(K::Get, "", "1"), make(K::Get, "\r", "1"),
        make(K::Put, ",", "", 2, "NEW"), make(K::Put, ",", "", 9, "v"), make(K::Insert, ",", "", 1, "x"),
        make(K::Insert, ",", "", 0, ""), make(K::Remove, ",", "", 2), make(K::Count, ","), make(K::Count, ""),
        make(K::Dlms, "::"), make(K::FindDlm, ",", "", 3), make(K::Tell, ",", "", 5), make(K::Replace, ",", "", 0, ";;"),
        make(K::Replace, ",,", "", 0, ""), make(K::Trim), make(K::Proper), make(K::Reverse), make(K::LJust, ",", "", 7, "*"),
        make(K::RJust, ",", "", -4, ""), make(K::CJust, ",", "", 9, "-"), make(K::StripOut, ",", "", 0, "a,\0"s),
        make(K::LeaveOnly, ",", "", 0, "abc:"), make(K::Translate, ",", "", 0, "abc,", "ABC;"),
        make(K::Reverse, ",", "2,L"), make(K::Proper, "::", "1-2"), make(K::Trim, " ", "L2-"),
        make(K::Translate, ",", "3-", 0, "ab", "ba"), make(K::Replace, ",", "", 0, ";"),
        make(K::Replace, "\r", "", 0, "\n"), make(K::Translate, ",", "", 0, "a\n\r", "\nb,"),
        make(K::StripOut, ",", "", 0, "x\n:"), make(K::LeaveOnly, ",", "", 0, "\nab"), make(K::RJust, ",", "1", 5, "0"), make(K::StripOut, "", "1", 0, "a"),
    };
    StreamJob get_joined = make(K::Get, ",", "1,3-");
    get_joined.output_delimiter = " | ";
    all.push_back(get_joined);
    StreamJob find = make(K::Find, ",", "", 2, "AB");
    find.mode = 7;
    all.push_back(find);
    StreamJob prefix = make(K::Find, ",", "", 1, "a");
    prefix.mode = 2;
    all.push_back(prefix);
    return all;
}

// A command for each way the engine answers lines: a field list, an edit whose result may
// not fit, a run of lines at once, columns, a count.
std::vector<StreamJob> each_way() {
    return {make(StreamKind::Get, ",", "1,3-4"), make(StreamKind::Put, ",", "", 2, std::string(200, 'v')),
            make(StreamKind::Translate, ",", "", 0, "a\n\r", "\nb,"), make(StreamKind::Reverse, ",", "2,L"),
            make(StreamKind::Count, ",")};
}

// Random text of bytes that matter to the commands: delimiters, letters of both cases,
// spaces, '\r' and zero bytes.
std::string random_text(std::mt19937 &rng, std::size_t len) {
    static const std::string bytes = "aAbBcC,,,::  \r\0xyz19\xe9"s;
    std::string s(len, ' ');
    for (char &c : s) c = bytes[rng() % bytes.size()];
    return s;
}

// A line of `len` bytes of letters with a few fields: a delimiter about every 1000 bytes.
// (The line-by-line path reaches each field from the line's start, so lines of many
// thousands of fields would take it long; and the exports' field numbers stop at 32767.)
std::string wide_line(std::mt19937 &rng, std::size_t len) {
    std::string s(len, 'w');
    for (std::size_t i = rng() % 1000; i < len; i += 500 + rng() % 1000) s[i] = ',';
    return s;
}

// Lines of random lengths, some near the limit, so that lines cross every block and chunk
// edge; a final line without '\n'.
std::string mixed_lines(std::uint32_t seed, std::size_t total) {
    std::mt19937 rng(seed);
    std::string s;
    while (s.size() < total) {
        s += rng() % 64 == 0 ? wide_line(rng, 60000 + rng() % 5536) : random_text(rng, rng() % 120);
        s += rng() % 8 == 0 ? "\r\n" : "\n";
    }
    return s + random_text(rng, 77);
}

class StreamEngine : public ::testing::Test {
protected:
    // Each of `all` over `files`: the engine on 1, 3 and 8 threads, files mapped or read,
    // gives what the line-by-line path gives.
    void same_as_lines(const std::vector<std::string> &files, const char *what, const EngineSizes &sizes = kSmall,
                       const std::vector<StreamJob> &all = jobs()) {
        for (const StreamJob &job : all) {
            Outcome model = run(job, files, 0, dir_);
            // files read in place (mapped) and read into buffers
            for (auto [threads, map] : {std::pair{1u, true}, {3u, true}, {8u, true}, {1u, false}, {3u, false}}) {
                EngineSizes with = sizes;
                with.map = map;
                Outcome engine = run(job, files, threads, dir_, with);
                ASSERT_EQ(engine, model) << what << ": command " << static_cast<int>(job.kind) << " on " << threads
                                         << " threads" << (map ? ", mapped" : ", read");
            }
        }
    }
    TempDir dir_;
};

TEST_F(StreamEngine, MixedLinesAcrossBlocksAndChunks) {
    std::string file = dir_.file("mixed", mixed_lines(1, 400000));
    same_as_lines({file}, "mixed lines");
    same_as_lines({"|" + file}, "mixed lines through a pipe");
    // the sizes the tool runs with, on an input of several chunks, for each way of answering lines
    std::string large = dir_.file("large", mixed_lines(2, 9u << 17));
    same_as_lines({large}, "mixed lines, the tool's sizes", EngineSizes{}, each_way());
    same_as_lines({"|" + large}, "mixed lines through a pipe, the tool's sizes", EngineSizes{}, each_way());
}

TEST_F(StreamEngine, LinesEndingAtEveryEdge) {
    // lines that end exactly at, just before and just after chunk edges, and lines of the
    // longest size in a row
    std::string s;
    for (std::size_t edge : {kSmall.chunk, 2 * kSmall.chunk, 3 * kSmall.chunk, 5 * kSmall.chunk}) {
        for (long delta : {-1L, 0L, 1L}) {
            std::size_t want = edge + static_cast<std::size_t>(delta);
            while (s.size() + 65536 < want) s += std::string(65535, 'a').replace(100, 1, ",") + "\n";
            std::size_t pad = want - s.size();
            if (pad > 0) s += std::string(pad - 1, 'b') + "\n";
        }
    }
    s += "last,line";
    same_as_lines({dir_.file("edges", s)}, "edges");
    std::mt19937 rng(3);
    same_as_lines({dir_.file("longest", wide_line(rng, 65535) + "\n" + std::string(65535, 'x'))}, "longest lines");
}

TEST_F(StreamEngine, SeveralInputsEmptyAndUnended) {
    std::vector<std::string> files = {dir_.file("a", "a,b,c"), dir_.file("empty", ""), dir_.file("nl", "\n\n"),
                                      dir_.path("missing"), dir_.file("b", "x\0y,z\r\nAB,ab\n"s)};
    files.insert(files.begin() + 1, dir_.path(""));  // a directory: named and skipped like a missing file
    same_as_lines(files, "several inputs");
    Outcome model = run(make(StreamKind::Get, ",", "2"), files, 0, dir_);
    EXPECT_EQ(model.out, "b\n\n\nz\r\nab\n");
    EXPECT_TRUE(model.unreadable);
    EXPECT_EQ(model.messages.size(), 2u) << model;
}

TEST_F(StreamEngine, LongLineStopsAfterEveryEarlierResult) {
    for (std::size_t before : {std::size_t{10}, kSmall.chunk + 3, 2 * kSmall.chunk - 5}) {
        std::string s;
        std::size_t lines = 0;
        for (; s.size() < before; ++lines) s += "ab,cd\n";
        s += std::string(65536, 'y') + "\nnever,read\n";
        std::vector<std::string> files = {dir_.file("long", s)};
        same_as_lines(files, "a long line", kSmall, each_way());
        if (before > kMaxLine) same_as_lines({"|" + files[0]}, "a long line through a pipe", kSmall, each_way());
        Outcome model = run(make(StreamKind::Get, ",", "2"), files, 0, dir_);
        EXPECT_EQ(model.failure, files[0] + ": line " + std::to_string(lines + 1) +
                                     " is longer than 65535 bytes, more than a host string holds");
    }
    // a long last line without '\n', and one that no '\n' ends in a whole chunk
    same_as_lines({dir_.file("unended", "a,b\n" + std::string(70000, 'x'))}, "a long unended line", kSmall, each_way());
    std::string huge = dir_.file("huge", "a,b\n" + std::string(3 * kSmall.chunk, 'x') + "\nc,d\n");
    same_as_lines({huge}, "a huge line", kSmall, each_way());
    same_as_lines({"|" + huge}, "a huge line through a pipe", kSmall, each_way());
}

TEST_F(StreamEngine, ResultsOverTheLimitAreReportedInOrder) {
    std::mt19937 rng(7);
    std::string s;
    for (int i = 0; i < 60; ++i) s += std::string(30000 + rng() % 35000, 'q') + (i % 3 == 0 ? ",z\n" : "\n");
    std::vector<std::string> files = {dir_.file("wide", s)};
    for (const StreamJob &job : {make(StreamKind::Put, ",", "", 2, std::string(30000, 'v')),
                                   make(StreamKind::Insert, ",", "", 1, std::string(30000, 'v')),
                                   make(StreamKind::Insert, "abc", "", 30000, ""),
                                   make(StreamKind::Replace, "q", "", 0, "qq")}) {
        Outcome model = run(job, files, 0, dir_);
        EXPECT_GT(model.too_long, 0u);
        EXPECT_EQ(model.messages.size(), model.too_long);
        for (unsigned threads : {1u, 2u, 5u}) EXPECT_EQ(run(job, files, threads, dir_), model) << threads;
    }
}

}  // namespace
}  // namespace tallow::cli
