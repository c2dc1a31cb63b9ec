// The tool's reading and writing when the system refuses: each "cannot read" and "cannot
// write" path, reached through the tool's seam of system calls, ends the command with its
// message and status, leaves the file of -o as it was, no temporary beside it, and no
// string alive. Commands run in this process, on standard input and output redirected to
// files of the test's own.
#include <CLI/CLI.hpp>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <new>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/failure.h"
#include "cli/output/system_calls.h"
#include "scratch_dir.h"
#include "support.h"

namespace tallow::cli {
namespace {

using namespace std::string_literals;
using sys::Call;

struct Ran {
    int status = 0;
    std::string message, out;
};

class CliIo : public test::InScratchDir<test::LeakCheck> {
protected:
    CliIo() : InScratchDir("tallow-io-") {}

    void TearDown() override {
        sys::clear_failures();
        InScratchDir::TearDown();
    }

    // The names in the test's directory: a temporary left behind would show here.
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        DIR *d = ::opendir(dir_.c_str());
        while (dirent *e = ::readdir(d))
            if (e->d_name[0] != '.') names.emplace_back(e->d_name);
        ::closedir(d);
        std::sort(names.begin(), names.end());
        return names;
    }

    // Runs `tallow ARGS` in this process with `input` on standard input; the failure's
    // status and message (0 and empty when it ends normally) and standard output.
    Ran run(std::vector<std::string> args, const std::string &input = "") {
        write(path("in"), input);
        std::fflush(stdout);
        int saved_in = ::dup(0), saved_out = ::dup(1);
        int in = ::open(path("in").c_str(), O_RDONLY), out = ::open(path("out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::close(in);
        ::close(out);
        Ran ran;
        {
            CLI::App app("tallow", "tallow");
            add_record_commands(app);
            add_template_commands(app);
            add_export_commands(app);
            args.insert(args.begin(), "tallow");
            std::vector<char *> argv;
            for (std::string &a : args) argv.push_back(a.data());
            try {
                app.parse(static_cast<int>(argv.size()), argv.data());
            } catch (const Failure &f) {
                ran.status = f.status;
                ran.message = f.message;
            }
        }
        ::dup2(saved_in, 0);
        ::dup2(saved_out, 1);
        ::close(saved_in);
        ::close(saved_out);
        sys::clear_failures();
        ran.out = read(path("out"));
        return ran;
    }
};

// Every step of replacing the file of -o: the file keeps its old bytes and nothing is
// left beside it.
TEST_F(CliIo, OutputFileFailuresLeaveTheFileAsItWas) {
    struct Case {
        Call call;
        unsigned nth;
        const char *message;
    } cases[] = {
        {Call::Mkstemp, 1, "cannot write $: no new file may be made in the folder @ (Permission denied)"},
        {Call::Fchmod, 1, "cannot write $ (mode): Permission denied; the file is unchanged"},
        {Call::Write, 1, "cannot write $ (write): Permission denied; the file is unchanged"},
        {Call::Fsync, 1, "cannot write $ (sync): Permission denied; the file is unchanged"},
        {Call::Close, 1, "cannot write $ (close): Permission denied; the file is unchanged"},
        {Call::Rename, 1, "cannot write $ (rename): Permission denied; the file is unchanged"},
    };
    for (const Case &c : cases) {
        write(path("rec"), "old");
        sys::fail(c.call, c.nth, EACCES);
        Ran r = run({"record", "pack", "-t", "%", "7", "-o", path("rec")});
        std::string expected = c.message;
        expected.replace(expected.find('$'), 1, path("rec"));
        if (std::size_t at = expected.find('@'); at != std::string::npos) expected.replace(at, 1, dir_.substr(0, dir_.size() - 1));
        EXPECT_EQ(r.status, kExitUsage) << expected;
        EXPECT_EQ(r.message, expected);
        EXPECT_EQ(read(path("rec")), "old") << expected;
        EXPECT_EQ(files(), (std::vector<std::string>{"in", "out", "rec"})) << expected;  // no temporary left
    }
    // the same for a stream, whose records are written as they are made
    write(path("rec"), "old");
    sys::fail(Call::Write, 1, ENOSPC);
    Ran stream = run({"record", "pack", "-t", "%", "--rows", "-o", path("rec")}, "1\n2\n");
    EXPECT_EQ(stream.message, "cannot write " + path("rec") + " (write): No space left on device; the file is unchanged");
    EXPECT_EQ(read(path("rec")), "old");
}

// A file with several names is written through at the end: a failure before its bytes
// are touched leaves it as it was, one while they are written says so; no temporary stays.
TEST_F(CliIo, AFileWithOtherNamesIsWrittenThroughOrLeftAsItWas) {
    struct Case {
        Call call;
        unsigned nth;
        const char *message;
        bool unchanged;
    } cases[] = {
        {Call::Open, 1, "cannot write $ (open): Permission denied; the file is unchanged", true},
        {Call::Write, 2, "cannot write $ (write): No space left on device; the output may be incomplete", false},
        {Call::Fsync, 1, "cannot write $ (sync): Input/output error; the output may be incomplete", false},
    };
    for (const Case &c : cases) {
        write(path("rec"), "old bytes");
        ::unlink(path("other").c_str());
        ASSERT_EQ(::link(path("rec").c_str(), path("other").c_str()), 0);
        sys::fail(c.call, c.nth, c.call == Call::Open ? EACCES : c.call == Call::Write ? ENOSPC : EIO);
        Ran r = run({"record", "pack", "-t", "%", "7", "-o", path("rec")});
        std::string expected = c.message;
        expected.replace(expected.find('$'), 1, path("rec"));
        EXPECT_EQ(r.status, kExitUsage) << expected;
        EXPECT_EQ(r.message, expected);
        if (c.unchanged) {
            EXPECT_EQ(read(path("other")), "old bytes") << expected;
        }
        EXPECT_EQ(files(), (std::vector<std::string>{"in", "other", "out", "rec"})) << expected;
    }
    Ran ok = run({"record", "pack", "-t", "%", "7", "-o", path("rec")});
    EXPECT_EQ(ok.status, 0) << ok.message;
    EXPECT_EQ(read(path("other")), "\x07\0"s);
}

// Once the new file is renamed into place, the directory is synced; a failure there is
// reported (the file is written), except where the file system cannot sync a directory.
TEST_F(CliIo, TheDirectoryIsSyncedAfterTheRename) {
    sys::fail(Call::Open, 1, EMFILE);
    Ran open = run({"record", "pack", "-t", "%", "7", "-o", path("rec")});
    EXPECT_EQ(open.message, "cannot sync the directory of " + path("rec") + ": Too many open files; the file is written");
    EXPECT_EQ(read(path("rec")), "\x07\0"s);
    sys::fail(Call::Fsync, 2, EIO);
    Ran sync = run({"record", "pack", "-t", "%", "8", "-o", path("rec")});
    EXPECT_EQ(sync.message, "cannot sync the directory of " + path("rec") + ": Input/output error; the file is written");
    sys::fail(Call::Fsync, 2, EINVAL);
    Ran unsupported = run({"record", "pack", "-t", "%", "9", "-o", path("rec")});
    EXPECT_EQ(unsupported.status, 0) << unsupported.message;
    EXPECT_EQ(read(path("rec")), "\x09\0"s);
}

// Standard output and devices that cannot be written, and inputs that cannot be read.
TEST_F(CliIo, EveryCommandSaysWhatItCannotReadOrWrite) {
    write(path("rec"), "\x07\0"s);
    write(path("stream"), "\x02\0\x07\0\x02\0\x08\0"s);
    struct Case {
        std::vector<std::string> args;
        Call call;
        unsigned nth;
        std::string message;
    } cases[] = {
        {{"record", "pack", "-t", "%", "7", "--force"}, Call::Write, 1,
         "cannot write standard output (write): Input/output error; the output may be incomplete"},
        {{"record", "pack", "-t", "%", "7", "-o", "/dev/null"}, Call::Open, 1, "cannot write /dev/null: Input/output error"},
        {{"record", "pack", "-t", "%", "7", "-o", "/dev/null"}, Call::Write, 1,
         "cannot write /dev/null (write): Input/output error; the output may be incomplete"},
        {{"record", "pack", "-t", "%", "7", "-o", "/dev/null"}, Call::Close, 1,
         "cannot write /dev/null (close): Input/output error; the output may be incomplete"},
        {{"record", "set", "-t", "%", "-n", "1", "5", "--force", path("rec")}, Call::Write, 1,
         "cannot write standard output (write): Input/output error; the output may be incomplete"},
        {{"record", "unpack", "-t", "%", path("rec")}, Call::Write, 1, "cannot write standard output: Input/output error"},
        {{"record", "unpack", "-t", "%", "--rows", path("stream")}, Call::Write, 1, "cannot write standard output: Input/output error"},
        {{"record", "get", "-t", "%", "-n", "1", path("rec")}, Call::Write, 1, "cannot write standard output: Input/output error"},
        {{"record", "show", "-t", "%", path("rec")}, Call::Write, 1, "cannot write standard output: Input/output error"},
        {{"record", "count", path("stream")}, Call::Write, 1, "cannot write standard output: Input/output error"},
        {{"template", "layout", "%"}, Call::Write, 1, "cannot write standard output: Input/output error"},
        {{"template", "info", "%"}, Call::Write, 1, "cannot write standard output: Input/output error"},
        {{"call", "DS_COUNTFIELDS", "a,b", ","}, Call::Write, 1, "cannot write standard output: Input/output error"},
        {{"record", "unpack", "-t", "%", path("rec")}, Call::Open, 1, "cannot read " + path("rec") + ": Input/output error"},
        {{"record", "unpack", "-t", "%", path("rec")}, Call::Read, 1, "cannot read " + path("rec") + ": Input/output error"},
        {{"record", "get", "-t", "%", "-n", "1"}, Call::Read, 1, "cannot read standard input: Input/output error"},
        {{"record", "unpack", "-t", "%", "--rows", path("stream")}, Call::Open, 1, "cannot read " + path("stream") + ": Input/output error"},
        {{"record", "unpack", "-t", "%", "--rows"}, Call::Read, 1, "cannot read standard input: Input/output error"},
        {{"record", "count", path("stream")}, Call::Read, 1, "cannot read " + path("stream") + ": Input/output error"},
        // an input of pack --rows that cannot be read is named on standard error as it is met
        // and skipped; the run then ends with status 2 and no further message
        {{"record", "pack", "-t", "%", "--rows", "--force", path("rec")}, Call::Open, 1, ""},
        {{"record", "pack", "-t", "%", "--rows", "--force"}, Call::Read, 1, ""},
    };
    for (const Case &c : cases) {
        sys::fail(c.call, c.nth, EIO);
        Ran r = run(c.args, "\x02\0\x07\0"s);
        std::string shown;
        for (const std::string &a : c.args) shown += " " + a;
        EXPECT_EQ(r.status, kExitUsage) << shown;
        EXPECT_EQ(r.message, c.message) << shown;
    }
}

// A read that fails in the middle of a stream ends the run after the records before it.
TEST_F(CliIo, AStreamThatCannotBeReadFurtherKeepsWhatWasWritten) {
    std::string stream;
    for (int i = 0; i < 40000; ++i) stream += "\x02\0\x07\0"s;  // more than one buffer of the reader
    write(path("stream"), stream);
    sys::fail(Call::Read, 2, EIO);
    Ran r = run({"record", "unpack", "-t", "%", "--rows", path("stream")});
    EXPECT_EQ(r.message, "cannot read " + path("stream") + ": Input/output error");
    EXPECT_GT(r.out.size(), 0u);
    EXPECT_EQ(r.out.size() % 2, 0u);  // whole lines only
    EXPECT_EQ(r.out.substr(0, 4), "7\n7\n");
}

// What main prints and returns for each way a command can end early.
TEST(CliFailure, EveryExceptionEndsWithAMessageAndAStatus) {
    struct Case {
        void (*raise)();
        const char *message;
        int status;
    } cases[] = {
        {[] { throw Failure{kExitRecord, "SS_STOREALL returned -1: unusable template or host record"}; },
         "tallow: SS_STOREALL returned -1: unusable template or host record\n", kExitRecord},
        {[] { throw Failure{kExitRecord, ""}; }, "", kExitRecord},
        {[] { usage_error("bad number 'x' for -n"); }, "tallow: bad number 'x' for -n\n", kExitUsage},
        {[] { throw std::bad_alloc(); }, "tallow: out of memory\n", kExitUsage},
        {[] { throw std::length_error("tallow::String: more than 65535 bytes"); },
         "tallow: tallow::String: more than 65535 bytes\n", kExitUsage},
        {[] { throw std::length_error("tallow: a template longer than 65535 bytes"); },
         "tallow: a template longer than 65535 bytes\n", kExitUsage},
        {[] { throw 42; }, "tallow: an unexpected error ended the command\n", kExitUsage},
    };
    for (const Case &c : cases) {
        std::ostringstream err;
        int status = -1;
        try {
            c.raise();
        } catch (...) {
            status = report_current_exception(err);
        }
        EXPECT_EQ(err.str(), c.message);
        EXPECT_EQ(status, c.status) << c.message;
    }
}

}  // namespace
}  // namespace tallow::cli
