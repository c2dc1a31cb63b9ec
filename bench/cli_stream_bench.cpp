// The tool's stream commands in-process, standard output to /dev/null: the line-by-line
// path over the exports (one host string call per line) beside the stream engine over
// the C++ interface, on one thread and on several. Compare the engine's time with the
// line-by-line path's in the same run.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "cli/output/line_io.h"
#include "cli/streams/line_op.h"
#include "cli/streams/stream.h"

namespace {

using namespace tallow::cli;

// A file of `lines` CSV rows of 8 fields, removed when the benchmark ends.
class Rows {
public:
    explicit Rows(int lines) : path_(std::string(P_tmpdir) + "/tallow-bench-XXXXXX") {
        int fd = ::mkstemp(path_.data());
        std::string text;
        for (int i = 0; i < lines; ++i)
            text += std::to_string(i) + ",planet " + std::to_string(i % 977) + ",  " + std::to_string(i * 7 % 101) +
                    ",yes,gas giant,abc" + std::to_string(i % 13) + ",x,last field  \n";
        bytes_ = text.size();
        [[maybe_unused]] ssize_t put = ::write(fd, text.data(), text.size());
        ::close(fd);
    }
    ~Rows() { ::unlink(path_.c_str()); }
    const std::string &path() const { return path_; }
    std::size_t bytes() const { return bytes_; }

private:
    std::string path_;
    std::size_t bytes_ = 0;
};

const Rows &rows() {
    static Rows r(200000);
    return r;
}

StreamJob job_of(StreamKind kind, const char *list = "3") {
    StreamJob job;
    job.kind = kind;
    job.delimiter = ",";
    if (kind == StreamKind::Get) job.fields = FieldList::parse(list, "-n");
    if (kind == StreamKind::Replace) job.text = ";";
    if (kind == StreamKind::StripOut) job.text = "0123456789";
    if (kind == StreamKind::Translate) job.text = "abc", job.to = "xyz";
    return job;
}

// Runs `job` over the rows: threads 0 is the line-by-line path over the exports, 1 and
// more the engine.
void run(benchmark::State &state, const StreamJob &job) {
    const auto threads = static_cast<unsigned>(state.range(0));
    int out_fd = ::open("/dev/null", O_WRONLY);
    for (auto _ : state) {
        Output out(out_fd);
        StreamReport report;
        if (threads == 0) run_lines([&] { return make_export_op(job); }, {{rows().path()}}, out, report);
        else run_engine([&] { return make_fast_op(job); }, {{rows().path()}}, out, report, threads);
        out.flush();
    }
    ::close(out_fd);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(rows().bytes()));
}

void BM_FieldGet3(benchmark::State &state) { run(state, job_of(StreamKind::Get)); }
void BM_FieldGetList(benchmark::State &state) { run(state, job_of(StreamKind::Get, "1,3-5,L")); }
void BM_FieldCount(benchmark::State &state) { run(state, job_of(StreamKind::Count)); }
void BM_FieldReplace(benchmark::State &state) { run(state, job_of(StreamKind::Replace)); }
void BM_TextTranslate(benchmark::State &state) { run(state, job_of(StreamKind::Translate)); }
void BM_TextStripOut(benchmark::State &state) { run(state, job_of(StreamKind::StripOut)); }
void BM_TextReverse(benchmark::State &state) { run(state, job_of(StreamKind::Reverse)); }

#define STREAM_BENCH(name) BENCHMARK(name)->Arg(0)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->UseRealTime()->Unit(benchmark::kMillisecond)
STREAM_BENCH(BM_FieldGet3);
STREAM_BENCH(BM_FieldGetList);
STREAM_BENCH(BM_FieldCount);
STREAM_BENCH(BM_FieldReplace);
STREAM_BENCH(BM_TextTranslate);
STREAM_BENCH(BM_TextStripOut);
STREAM_BENCH(BM_TextReverse);

}  // namespace
