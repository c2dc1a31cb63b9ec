// Stream mode of the tallow tool: lines read, one export called per line through the
// export table, results written; standard output goes to /dev/null.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "cli/bound_call.h"
#include "cli/line_io.h"
#include "cli/stream.h"

namespace {

using namespace tallow::cli;

// A file of `lines` CSV rows, removed when the benchmark ends.
class Rows {
public:
    explicit Rows(int lines) : path_(std::string(P_tmpdir) + "/tallow-bench-XXXXXX") {
        int fd = ::mkstemp(path_.data());
        std::string text;
        for (int i = 0; i < lines; ++i)
            text += "  planet " + std::to_string(i) + ",  " + std::to_string(i * 7 % 101) + ",yes,gas giant  \n";
        bytes_ = text.size();
        [[maybe_unused]] ssize_t put = ::write(fd, text.data(), text.size());
        ::close(fd);
    }
    ~Rows() { ::unlink(path_.c_str()); }
    const char *path() const { return path_.c_str(); }
    std::size_t bytes() const { return bytes_; }

private:
    std::string path_;
    std::size_t bytes_ = 0;
};

// Runs `call` over the rows with its input as argument 0.
void stream(benchmark::State &state, BoundCall &call) {
    const int lines = static_cast<int>(state.range(0));
    Rows rows(lines);
    int out_fd = ::open("/dev/null", O_WRONLY);
    for (auto _ : state) {
        int in_fd = ::open(rows.path(), O_RDONLY);
        Output out(out_fd);
        run_stream(call, 0, std::nullopt, in_fd, out);
        out.flush();
        ::close(in_fd);
    }
    ::close(out_fd);
    state.SetItemsProcessed(state.iterations() * lines);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(rows.bytes()));
}

void BM_FieldGet(benchmark::State &state) {
    BoundCall call(require_export("DS_GETFIELD"));
    call.bind_string(1, ",");
    call.bind_int16(2, 2);
    stream(state, call);
}
BENCHMARK(BM_FieldGet)->Arg(100000);

void BM_FieldCount(benchmark::State &state) {
    BoundCall call(require_export("DS_COUNTFIELDS"));
    call.bind_string(1, ",");
    stream(state, call);
}
BENCHMARK(BM_FieldCount)->Arg(100000);

void BM_TextTrim(benchmark::State &state) {
    BoundCall call(require_export("US_TRIM"));
    stream(state, call);
}
BENCHMARK(BM_TextTrim)->Arg(100000);

}  // namespace
