// CSV records answered on several threads in parts (whose starts are predicted from the
// quotes before them) must give exactly what one thread gives: the same output, and the
// same failure where a record is malformed. The first bytes choose the part size and the
// threads; the rest is the CSV.
#include <sys/mman.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "cli/failure.h"
#include "cli/output/line_io.h"
#include "cli/streams/csv_input.h"
#include "cli/streams/csv_threads.h"
#include "fuzz/fuzz_support.h"

namespace {

using namespace tallow::cli;
using tallow::fuzz::require;

// Each record as its field count and its fields, each after its length.
class Framing final : public CsvRecordOp {
public:
    void apply(const std::vector<std::string_view> &fields, OutBytes &out) override {
        out.append_number(static_cast<long>(fields.size()));
        for (std::string_view f : fields) {
            out.put(' ');
            out.append_number(static_cast<long>(f.size()));
            out.put(':');
            out.append(f);
        }
    }
};

// The records from `in`'s place on, framed, then the failure's message when one stops them.
void read_on(RecordInput &in, std::string &out, std::string &failure) {
    Framing op;
    OutBytes bytes;
    for (;;) {
        RecordInput::Status s = in.next();
        if (s == RecordInput::Status::End) break;
        if (s != RecordInput::Status::Record) {
            failure = in.message();
            break;
        }
        op.apply(in.fields(), bytes);
        bytes.put('\n');
    }
    out.append(bytes.view());
}

std::string read_fd(int fd) {
    std::string all;
    char buffer[4096];
    for (off_t at = 0;;) {
        ssize_t got = ::pread(fd, buffer, sizeof buffer, at);
        if (got <= 0) return all;
        all.append(buffer, static_cast<std::size_t>(got));
        at += got;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size < 2) return 0;
    const std::size_t chunk = 1 + data[0] % 64;
    const unsigned threads = 1 + data[1] % 4;
    const std::string text(reinterpret_cast<const char *>(data) + 2, size - 2);

    std::string want, want_failure;
    {
        RecordInput in(std::string_view(text), "f", true, ',');
        read_on(in, want, want_failure);
    }

    const int fd = ::memfd_create("tallow-csv-fuzz", 0);
    require(fd >= 0);
    std::string got, got_failure;
    {
        Output out(fd);
        try {
            CsvPartsDone done = answer_csv_parts(
                text, 0, ',', [] { return std::make_unique<Framing>(); }, threads, chunk, "f", 0, out);
            require(done.stop <= text.size());
            RecordInput in(std::string_view(text), "f", true, ',');
            in.skip_to(done.stop, done.records);
            std::string rest;
            read_on(in, rest, got_failure);
            out.write(rest);
        } catch (const Failure &f) {
            got_failure = f.message;
        }
        require(out.flush());
    }
    got = read_fd(fd);
    ::close(fd);
    require(got == want);
    require(got_failure == want_failure);
    return 0;
}
