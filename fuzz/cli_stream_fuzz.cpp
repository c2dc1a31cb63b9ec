// Drives the tool's stream commands with arbitrary arguments and input bytes: the stream
// engine (blocks, runs of lines, a pool of threads reading a file in parts or a pipe in
// chunks) must give exactly the output, messages and end of the line-by-line path over
// the exports, and nothing may be left in the string store. Inputs stay small, so lines
// hold far fewer than the 32767 fields that the exports' 16-bit numbers reach.
#include <fuzzer/FuzzedDataProvider.h>
#include <sys/mman.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "cli/failure.h"
#include "cli/output/line_io.h"
#include "cli/streams/line_op.h"
#include "cli/streams/stream.h"
#include "fuzz/fuzz_support.h"

namespace {

using namespace tallow::cli;
using tallow::fuzz::require;

// A file in memory, reachable by a path as the commands' operands are.
class MemoryFile {
public:
    explicit MemoryFile(const std::string &bytes) : fd_(::memfd_create("tallow-fuzz", 0)) {
        require(fd_ >= 0);
        require(::write(fd_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()));
    }
    MemoryFile() : MemoryFile("") {}
    ~MemoryFile() { ::close(fd_); }
    MemoryFile(const MemoryFile &) = delete;
    MemoryFile &operator=(const MemoryFile &) = delete;
    int fd() const noexcept { return fd_; }
    std::string path() const { return "/proc/self/fd/" + std::to_string(fd_); }
    std::string bytes() const {
        std::string all;
        char buffer[65536];
        for (off_t at = 0;;) {
            ssize_t got = ::pread(fd_, buffer, sizeof buffer, at);
            if (got <= 0) return all;
            all.append(buffer, static_cast<std::size_t>(got));
            at += got;
        }
    }

private:
    int fd_;
};

struct Outcome {
    std::string out;
    std::vector<std::string> messages;
    std::string failure;
    bool operator==(const Outcome &) const = default;
};

// threads 0: the line-by-line path over the exports; else the engine on that many threads.
Outcome run(const StreamJob &job, const std::vector<std::string> &paths, unsigned threads) {
    MemoryFile sink;
    Outcome o;
    {
        Output out(sink.fd());
        StreamReport report;
        report.print = false;
        std::vector<StreamInput> inputs;
        for (const std::string &p : paths) inputs.push_back({p});
        try {
            if (threads == 0) run_lines([&] { return make_export_op(job); }, inputs, out, report);
            else run_engine([&] { return make_fast_op(job); }, inputs, out, report, threads);
        } catch (const Failure &f) {
            o.failure = f.message;
        }
        out.flush();
        o.messages = report.messages;
    }
    o.out = sink.bytes();
    return o;
}

// A command and its arguments from the fuzzer's bytes; false when the field list is not
// one (the command line would refuse it before reading anything).
bool spec_from(FuzzedDataProvider &in, StreamJob &job) {
    job.kind = static_cast<StreamKind>(in.ConsumeIntegralInRange<int>(0, static_cast<int>(StreamKind::Translate)));
    job.delimiter = in.ConsumeRandomLengthString(4);
    job.number = in.ConsumeIntegral<std::int16_t>();
    if (job.kind == StreamKind::Tell) job.number = in.ConsumeIntegral<std::int32_t>();
    job.mode = in.ConsumeIntegralInRange<int>(0, 7);
    job.text = in.ConsumeRandomLengthString(in.ConsumeBool() ? 8 : 40000);
    job.to = in.ConsumeBytesAsString(job.text.size());
    if (job.kind == StreamKind::Translate && job.to.size() != job.text.size()) return false;  // refused up front
    if (job.kind == StreamKind::LJust || job.kind == StreamKind::RJust || job.kind == StreamKind::CJust)
        job.number %= 300;
    std::string list = in.ConsumeRandomLengthString(12);
    if (in.ConsumeBool()) job.output_delimiter = in.ConsumeRandomLengthString(3);
    job.columns = is_text(job.kind) && in.ConsumeBool();
    if (job.kind == StreamKind::Get || job.columns) {
        try {
            job.fields = FieldList::parse(list, "-n");
        } catch (const Failure &) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FuzzedDataProvider in(data, size);
    const std::size_t strings = tallow_str_count();
    StreamJob job;
    if (!spec_from(in, job)) return 0;
    std::string bytes = in.ConsumeRemainingBytesAsString();
    // lines near the limit, from a few bytes of the input
    if (!bytes.empty() && bytes[0] == 'W') bytes = std::string(65500, 'w') + bytes;
    MemoryFile file(bytes);
    const std::vector<std::string> paths = {file.path(), file.path()};
    Outcome model = run(job, paths, 0);
    require(run(job, paths, 1) == model);
    require(run(job, paths, 3) == model);
    require(tallow_str_count() == strings);
    return 0;
}
