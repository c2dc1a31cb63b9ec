// CSV and headers in the tool: --csv and --header on the field and text commands, field
// names, record pack/unpack --csv, and --rows refusing a value it cannot give back. Each
// case runs the built tool through the shell, standard input from a file.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "cli/failure.h"
#include "cli/streams/csv_edit.h"
#include "cli/streams/csv_input.h"
#include "cli/streams/csv_threads.h"
#include "tallow11/tallow11.hpp"
#include "scratch_dir.h"

namespace {

using namespace std::string_literals;

// Runs the built command-line tool on small CSV inputs and compares its output, exit status and
// error text with fixed expectations, then checks two library pieces in-process. The tool cases go
// through a fixture that writes the input to a scratch folder, builds one quoted shell command and
// reads back the files it redirected to. The in-process tests need no expected text: they feed
// random records to the CSV edits and to the threaded CSV reader and compare with the field
// functions and with a one-thread pass. A run overwrites the stream files of the run before it, so
// results are carried in the returned strings.
struct Outcome {
    std::string out, err;
    int status = -1;
};

class Csv : public tallow::test::InScratchDir<> {
protected:
    Csv() : InScratchDir("tallow-csv-") {}

    // Puts a word in single quotes so the shell passes its bytes on unread, line ends included. A
    // single quote cannot stand inside such a string, so it closes the string, adds an escaped
    // quote and opens it again: it's becomes 'it'\''s'. A zero byte cannot be passed this way,
    // because the command ends up as a C string.
    static std::string quoted(const std::string &word) {
        std::string q = "'";
        for (char c : word) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return q + "'";
    }

    // Runs the tool with `args` and `input` on standard input; in the test's folder, so
    // that files named in `args` are its own.
    Outcome run(const std::vector<std::string> &args, const std::string &input = "") const {
        // The input file must be complete before the command is built and run, since the shell
        // opens it by its bare name after the cd.
        write(path("stdin"), input);
        // The cd comes before the tool's own path, so a relative path in TALLOW_CLI would be
        // looked up from the scratch folder.
        std::string command = "cd " + quoted(dir_) + " && " + quoted(TALLOW_CLI);
        for (const std::string &a : args) command += " " + quoted(a);
        command += " <stdin >stdout 2>stderr";
        int status = std::system(command.c_str());
        Outcome r;
        // The status seen here is the shell's. A tool ended by a signal is reported by the shell
        // as an ordinary exit above 128, so -1 is left for a shell that did not exit by itself.
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = read(path("stdout"));
        r.err = read(path("stderr"));
        return r;
    }

    // The cases are written as brace lists, so the order of these fields is fixed: arguments,
    // input and expected output, then the two that may be left out. Leaving them out means success
    // with nothing on standard error.
    struct Case {
        std::vector<std::string> args;
        std::string input, out;
        int status = 0;
        std::string err = "";
    };
    // Error text is matched as a part, so a case may quote only the words that matter. With status
    // 0 standard error must be empty, so a run that succeeds with a warning cannot be written as a
    // case. Failures do not stop the loop; the command line shown tells which case failed.
    void check(const std::vector<Case> &cases) const {
        for (const Case &c : cases) {
            std::string shown = "tallow";
            for (const std::string &a : c.args) shown += " " + quoted(a);
            Outcome r = run(c.args, c.input);
            EXPECT_EQ(r.out, c.out) << shown;
            EXPECT_EQ(r.status, c.status) << shown << "\n" << r.err;
            if (!c.err.empty()) {
                EXPECT_NE(r.err.find(c.err), std::string::npos) << shown << "\n" << r.err;
            }
            if (c.status == 0) {
                EXPECT_EQ(r.err, "") << shown;
            }
        }
    }
};

// Three records on four text lines: the second holds a quoted delimiter, doubled quotes and a bare
// LF inside a quoted field, and the last ends in an empty field. The line ends are CRLF, while the
// expected outputs end in LF.
const std::string kPeople = "name,city,note\r\nAda,\"London, UK\",\"said \"\"hi\"\"\nthen left\"\r\nBob,Paris,\n";

// Values are quoted again on output only where they need it, judged by the delimiter that is
// written: b;c gets quotes when fields are joined by a semicolon. A record of a single empty field
// is written as two quotes, which tells it from a blank line, and a blank input line counts as one
// field.
TEST_F(Csv, FieldCommandsSplitCsvRecords) {
    check({
        {{"field", "get", "--csv", "-n", "2"}, kPeople, "city\n\"London, UK\"\nParis\n"},
        {{"field", "get", "--csv", "-n", "3"}, kPeople, "note\n\"said \"\"hi\"\"\nthen left\"\n\"\"\n"},
        {{"field", "get", "--csv", "-n", "1,3-"}, "a,b,\"c,d\"\n", "a,\"c,d\"\n"},
        {{"field", "get", "--csv", "-n", "L"}, "a,\"b\nc\"\n", "\"b\nc\"\n"},
        {{"field", "get", "--csv", "-n", "2", "--output-delimiter", ";"}, "a,\"b;c\",d\n", "\"b;c\"\n"},
        {{"field", "get", "--csv", "-n", "1,2", "--output-delimiter", ";"}, "a,b\n", "a;b\n"},
        {{"field", "get", "--csv", "-d", ";", "-n", "2"}, "a;\"b;c\"\n", "\"b;c\"\n"},
        {{"field", "get", "--csv", "-n", "2", "--text", "x,\"y\"\"z\""}, "", "\"y\"\"z\"\n"},
        {{"field", "count", "--csv"}, kPeople, "3\n3\n3\n"},
        {{"field", "count", "--csv"}, "\n\"\"\n,\n", "1\n1\n2\n"},
        {{"field", "count", "--csv", "--text", ""}, "", "1\n"},  // the text is a record, as a line is
        {{"text", "rjust", "--csv", "-w", "2", "--text", ""}, "", "  \n"},
        {{"field", "put", "--csv", "-n", "2", "X,Y"}, "a,\"b\nb\",c\n", "a,\"X,Y\",c\n"},
        {{"field", "insert", "--csv", "-n", "1", "q\"q"}, "a\n", "\"q\"\"q\",a\n"},
        {{"field", "remove", "--csv", "-n", "2"}, "a,\"b,b\",c\n", "a,c\n"},
        // a quote inside an unquoted field is a byte; a CR that ends no line too
        {{"field", "get", "--csv", "-n", "1"}, "a\"b,c\nx\ry,z\n", "\"a\"\"b\"\n\"x\ry\"\n"},
        // the last record without a line end, CRLF line ends
        {{"field", "get", "--csv", "-n", "2"}, "a,b\r\nc,d", "b\nd\n"},
    });
}

// The functions see the value without its CSV quotes, and the quoting is decided anew from the
// result. Translating x to a comma turns axb into a,b, which then needs quotes, while the trimmed
// c loses the quotes it came with.
TEST_F(Csv, TextCommandsChangeUnquotedValues) {
    check({
        {{"text", "proper", "--csv", "-n", "2"}, "x,\"hELLO, wORLD\"\n", "x,\"Hello, World\"\n"},
        {{"text", "trim", "--csv"}, " a  b ,\"  c \"\n", "a b,c\n"},
        // a value's LF is an ordinary byte to the text functions
        {{"text", "stripout", "--csv", "-n", "1", "\n"}, "\"a\nb\",\"c\nd\"\n", "ab,\"c\nd\"\n"},
        {{"text", "translate", "--csv", "-n", "1", "x", ","}, "axb,c\n", "\"a,b\",c\n"},
        {{"text", "reverse", "--csv", "-d", ";", "-n", "2"}, "ab;\"c;d\"\n", "ab;\"d;c\"\n"},
    });
}

// Names stand wherever numbers do, ranges such as city-note included, and the fields still come
// out in the record's order, so note,name gives name first. The edits treat the header by kind:
// put leaves it alone, insert adds an empty name, remove drops the name. Count answers for the
// data records only.
TEST_F(Csv, HeadersNameFields) {
    write(path("people.csv"), kPeople);
    check({
        {{"field", "get", "--csv", "--header", "-n", "note,name"}, kPeople,
         "name,note\nAda,\"said \"\"hi\"\"\nthen left\"\nBob,\n"},
        {{"field", "get", "--csv", "--header", "-n", "city-note"}, kPeople,
         "city,note\n\"London, UK\",\"said \"\"hi\"\"\nthen left\"\nParis,\n"},
        {{"field", "get", "--csv", "--header", "-n", "1,L"}, "a,b,c\n1,2,3\n", "a,c\n1,3\n"},
        {{"field", "get", "-d", ",", "--header", "-n", "b"}, "a,b\r\n1,2\r\n", "b\r\n2\r\n"},
        {{"field", "count", "--csv", "--header"}, "a,b\n1,2,3\n", "3\n"},
        {{"field", "put", "--csv", "--header", "-n", "b", "Z"}, "a,b\n1,2\n", "a,b\n1,Z\n"},
        {{"field", "insert", "--csv", "--header", "-n", "b", "Z"}, "a,b\n1,2\n", "a,,b\n1,Z,2\n"},
        {{"field", "remove", "--csv", "--header", "-n", "a"}, "a,b\n1,2\n", "b\n2\n"},
        {{"text", "rjust", "--csv", "--header", "-n", "b", "-w", "3", "-f", "0"}, "a,b\n1,2\n", "a,b\n1,002\n"},
        // the header is written once, the later inputs' headers passed over
        {{"field", "get", "--csv", "--header", "-n", "city", "people.csv", "people.csv"}, "",
         "city\n\"London, UK\"\nParis\n\"London, UK\"\nParis\n"},
        {{"field", "names", "--csv", "people.csv"}, "", "1\tname\n2\tcity\n3\tnote\n"},
        {{"field", "names", "-d", ";"}, "x;y\r\n1;2\n", "1\tx\n2\ty\n"},
        {{"field", "get", "--csv", "--header", "-n", "town"}, kPeople, "", 2,
         "no field is named 'town' in the header of standard input (for -n); its names: 'name', 'city', 'note'"},
        {{"field", "get", "--csv", "--header", "-n", "2"}, "", ""},  // no header, no records
    });
}

// Offsets count from 0 and records from 1. In bad.csv the first line takes bytes 0 to 3 and the
// quoted d bytes 6 to 8, so the stray x is byte 9. An open quote is reported at the quote itself.
// Damaged CSV ends with status 1 after the earlier records are written; a bad delimiter or an
// overlong record gives 2.
TEST_F(Csv, MalformedRecordsEndTheRunWhereTheyAre) {
    write(path("bad.csv"), "a,b\nc,\"d\"x\ne,f\n");
    check({
        {{"field", "get", "--csv", "-n", "1", "bad.csv"}, "", "a\n", 1,
         "bad.csv: record 2 at byte 9: a closing quote is followed by 'x', not by the delimiter or a line end"},
        {{"field", "count", "--csv"}, "a\n\"open,\nb\n", "1\n", 1,
         "standard input: record 2 at byte 2: a quoted field is still open at the end of the input"},
        {{"field", "get", "--csv", "-n", "1"}, "\"a\" ,b\n", "", 1, "record 1 at byte 3: a closing quote is followed by ' '"},
        {{"record", "pack", "-t", "$", "--csv"}, "\"a\"b\n", "", 1, "standard input: record 1 at byte 3"},
        {{"field", "get", "--csv", "-d", "\"", "-n", "1"}, "a\n", "", 2, "a CSV delimiter is one byte, not a quote"},
        {{"field", "get", "--csv", "-d", ",,", "-n", "1"}, "a\n", "", 2, "a CSV delimiter is one byte"},
        {{"field", "get", "--csv", "-n", "1"}, "\"" + std::string(70000, 'x') + "\"\n", "", 2,
         "record 1 is longer than 65535 bytes"},
    });
}

TEST_F(Csv, RecordsRoundTripEveryItemTypeThroughCsv) {
    // values of every type, strings with the delimiter, quotes, CR, LF and zero bytes
    const std::string tmpl = "%&!#@$$*8";
    // The s suffix covers the whole joined literal and keeps its length, so the zero bytes in the
    // last row reach the tool. Without it the string would stop at the first of them.
    const std::string input = "id,n,s,d,c,text,short\r\n"
                              "-32768,2147483647,1.5,-2.25e-300,-922337203685477.5808,\"a,\"\"b\"\"\r\nc\",x\n"
                              "0,0,0,0,0,,\"\"\n"
                              "7,-1,inf,nan,0.0001,\"line\none\",\"\0,\0\"\n"s;
    Outcome packed = run({"record", "pack", "-t", tmpl, "--csv", "--header", "-o", "rows.bin"}, input);
    ASSERT_EQ(packed.status, 0) << packed.err;
    Outcome csv = run({"record", "unpack", "-t", tmpl, "--csv", "--names", "id,n,s,d,c,text,short", "rows.bin"});
    ASSERT_EQ(csv.status, 0) << csv.err;
    // (a $*8 string is padded with spaces to its 8 bytes)
    EXPECT_EQ(csv.out, "id,n,s,d,c,text,short\n"
                       "-32768,2147483647,1.5,-2.25e-300,-922337203685477.5808,\"a,\"\"b\"\"\r\nc\",x       \n"
                       "0,0,0,0,0,,        \n"
                       "7,-1,inf,nan,0.0001,\"line\none\",\"\0,\0     \"\n"s);
    // The tool's own CSV is packed again and the two binary files compared, which also shows that
    // the spaces added to the 8-byte string on unpacking do not change the record when it comes
    // back in.
    write(path("again.csv"), csv.out);
    Outcome again = run({"record", "pack", "-t", tmpl, "--csv", "--header", "again.csv", "-o", "again.bin"});
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(read(path("again.bin")), read(path("rows.bin")));
    // item1, item2, ... without --names; another delimiter
    Outcome semi = run({"record", "unpack", "-t", "%$", "--csv", "-d", ";", "--header"},
                       run({"record", "pack", "-t", "%$", "--rows"}, "1\ta;b\n").out);
    // The inner run has finished, and its output is held in a string, before the outer one writes
    // the shared standard input file, so nesting the two calls works.
    EXPECT_EQ(semi.out, "item1;item2\n1;\"a;b\"\n") << semi.err;
    check({
        {{"record", "pack", "-t", "%$", "--csv"}, "1,a,b\n", "", 2, "standard input: record 1: 3 values; the template lays out 2"},
        {{"record", "pack", "-t", "%$", "--csv"}, "x,a\n", "", 2, "standard input: record 1: bad number 'x' for item 1"},
        {{"record", "unpack", "-t", "%$", "--csv", "--names", "a"}, "", "", 2, "--names gives 1 name; the template lays out 2 items"},
        {{"record", "unpack", "-t", "%$", "--header"}, "", "", 2, "--header needs --rows, --csv or --jsonl"},
    });
}

// Without quoting, a value holding the delimiter, a CR or a LF would read back as other fields or
// lines. Such records are left out and named, the run goes on, and it ends with status 1. A tab
// passes here because the delimiter is a comma.
TEST_F(Csv, RowsRefuseAValueTheyCannotGiveBack) {
    std::string stream;
    for (const char *value : {"plain", "a,b", "cr\r", "lf\n", "tab\tok"}) {
        Outcome one = run({"record", "pack", "-t", "$", std::string(value)});
        ASSERT_EQ(one.status, 0) << one.err;
        // A stream record is its 16-bit length, low byte first, then its bytes. Packing "plain"
        // gives 7 bytes, a 2-byte string length and 5 letters, so with this prefix record 1 fills
        // bytes 0 to 8 and record 2 starts at byte 9, the offset expected below.
        stream += static_cast<char>(one.out.size() & 0xff);
        stream += static_cast<char>(one.out.size() >> 8);
        stream += one.out;
    }
    Outcome r = run({"record", "unpack", "-t", "$", "--rows", "-d", ","}, stream);
    EXPECT_EQ(r.out, "plain\ntab\tok\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("record 2 at byte 9: item 1 holds the delimiter, a CR or a LF"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("record 3 at "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("record 4 at "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("3 records were not written"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("--csv"), std::string::npos) << r.err;
    // pack --rows takes CRLF line ends; --header passes the first line over
    Outcome crlf = run({"record", "pack", "-t", "%$", "--rows", "-d", ",", "--header"}, "n,s\r\n1,a\r\n2,b\r\n");
    ASSERT_EQ(crlf.status, 0) << crlf.err;
    Outcome back = run({"record", "unpack", "-t", "%$", "--jsonl"}, crlf.out);
    EXPECT_EQ(back.out, "[1,\"a\"]\n[2,\"b\"]\n");
}

// The edits of put, insert and remove on CSV fields are the field functions' edits: on
// fields without quotes, the same as the C++ interface on the joined line.
TEST(CsvEdits, MatchTheFieldFunctions) {
    // A fixed seed repeats the same cases on every run, so a failure can be reproduced.
    std::mt19937 rng(5);
    // The empty piece is listed twice, so about half of the fields are empty. No piece holds a
    // comma, so the joined line splits back into these very fields.
    const char *pieces[] = {"", "", "a", "bc"};
    for (int round = 0; round < 3000; ++round) {
        std::vector<std::string> fields(1 + rng() % 5);
        for (auto &f : fields) f = pieces[rng() % 4];
        std::string line;
        for (std::size_t i = 0; i < fields.size(); ++i) line += (i ? "," : "") + fields[i];
        std::vector<std::string_view> views(fields.begin(), fields.end());
        // The field number runs from -1 to 6 against 1 to 5 fields, which covers negative, zero
        // and past-the-end numbers.
        const long n = static_cast<long>(rng() % 8) - 1;
        const std::string value = pieces[rng() % 4];
        for (auto kind : {tallow::cli::StreamKind::Put, tallow::cli::StreamKind::Insert, tallow::cli::StreamKind::Remove}) {
            std::string want = kind == tallow::cli::StreamKind::Put      ? tallow::put_field(line, ",", static_cast<int>(n), value)
                               : kind == tallow::cli::StreamKind::Insert ? tallow::insert_field(line, ",", static_cast<int>(n), value)
                                                                         : tallow::remove_field(line, ",", static_cast<int>(n));
            // The results are views, not copies, so the fields and the new value must stay alive
            // and unchanged until they have been joined below.
            std::vector<std::string_view> out;
            tallow::cli::edit_fields(kind, views, n, value, out);
            std::string got;
            for (std::size_t i = 0; i < out.size(); ++i) got += (i ? "," : "") + std::string(out[i]);
            ASSERT_EQ(got, want) << "line '" << line << "' n " << n << " value '" << value << "' kind "
                                 << static_cast<int>(kind);
        }
    }
}

// Each record as its field count and its fields, each after its length: output that
// shows every field exactly.
class Framing final : public tallow::cli::CsvRecordOp {
public:
    // The fields a and bc come out as "2 1:a 2:bc". The lengths make the framing unambiguous, so
    // two different splits of the same text cannot give equal output.
    void apply(const std::vector<std::string_view> &fields, tallow::cli::OutBytes &out) override {
        out.append_number(static_cast<long>(fields.size()));
        for (std::string_view f : fields) {
            out.put(' ');
            out.append_number(static_cast<long>(f.size()));
            out.put(':');
            out.append(f);
        }
    }
};

// The records of `text` answered on one thread, then on several from offset 0 with the
// rest read on one thread from where they stopped: the same output and the same failure.
struct Answered {
    std::string out, failure;
};

// Frames the records that `in` has left into `out`, up to its end or its first fault,
// whose message becomes `a.failure`.
void frame_rest(tallow::cli::RecordInput &in, tallow::cli::OutBytes &out, Answered &a) {
    Framing op;
    for (;;) {
        // The end of the input leaves the failure text empty; any status other than a record or
        // the end is a fault, and the records framed before it stay in the output.
        auto s = in.next();
        if (s == tallow::cli::RecordInput::Status::End) break;
        if (s != tallow::cli::RecordInput::Status::Record) {
            a.failure = in.message();
            break;
        }
        op.apply(in.fields(), out);
        out.put('\n');
    }
}

Answered on_one_thread(const std::string &text) {
    tallow::cli::RecordInput in(std::string_view(text), "t", true, ',');
    tallow::cli::OutBytes out;
    Answered a;
    frame_rest(in, out, a);
    a.out = std::string(out.view());
    return a;
}

// The parts are written to a file descriptor, so a temporary file collects them. The threaded call
// answers a leading stretch and reports where it stopped and how many records it answered; a plain
// reader goes on from there, so that a later fault is numbered as in one pass.
Answered on_threads(const std::string &text, unsigned threads, std::size_t chunk) {
    char name[] = "/tmp/tallow-csv-parts-XXXXXX";
    int fd = ::mkstemp(name);
    Answered a;
    {
        tallow::cli::Output output(fd);
        try {
            tallow::cli::CsvPartsDone done = tallow::cli::answer_csv_parts(
                text, 0, ',', [] { return std::make_unique<Framing>(); }, threads, chunk, "t", 0, output);
            tallow::cli::RecordInput in(std::string_view(text), "t", true, ',');
            in.skip_to(done.stop, done.records);
            tallow::cli::OutBytes out;
            frame_rest(in, out, a);
            output.write(out.view());
        } catch (const tallow::cli::Failure &f) {
            // A thrown failure keeps what was written so far, because the output before the fault
            // is compared as well.
            a.failure = f.message;
        }
        output.flush();
    }
    // Opening the file again by name reads from its start, whatever the position of the descriptor
    // that wrote it.
    std::ifstream in(name, std::ios::binary);
    a.out.assign(std::istreambuf_iterator<char>(in), {});
    ::close(fd);
    ::unlink(name);
    return a;
}

TEST(CsvThreads, PartsGiveWhatOneThreadGives) {
    std::mt19937 rng(26);
    // The first nine pieces hold an even number of quotes, except the lone quote at index 5. The
    // last three are used only in the odd rounds, where the lone quote is kept too.
    const char *pieces[] = {"a", "bc", ",", "\n", "\r\n", "\"", "\"q\"", "\"x,\ny\"", "\"\"\"\"", "d\"e", "\"z\" ", ""};
    for (int round = 0; round < 400; ++round) {
        std::string text;
        const int size = 1 + static_cast<int>(rng() % 300);
        const bool clean = round % 2 == 0;  // no stray quotes: the predicted starts hold
        for (int i = 0; i < size; ++i) {
            std::size_t k = rng() % (clean ? 9 : 12);
            // Even rounds may still be malformed, for instance when a letter follows a closing
            // quote, so the failure texts are compared in both kinds of round.
            if (clean && k == 5) k = 6;  // a lone quote would open a field
            text += pieces[k];
        }
        Answered want = on_one_thread(text);
        // Chunks this small put part boundaries inside quoted fields, between CR and LF and within
        // short records, where a guessed record start is most likely to be wrong.
        for (std::size_t chunk : {std::size_t{1}, std::size_t{7}, std::size_t{40}}) {
            Answered got = on_threads(text, 1 + rng() % 4, chunk);
            ASSERT_EQ(got.out, want.out) << testing::PrintToString(text) << " chunk " << chunk;
            ASSERT_EQ(got.failure, want.failure) << testing::PrintToString(text) << " chunk " << chunk;
        }
    }
}

TEST_F(Csv, ThreadsKeepTheRecordsAndTheirOrder) {
    // about 3 MiB: parts of 1 MiB on 4 threads, records that span lines across them
    std::string text = "id,note\n";
    for (int i = 0; i < 60000; ++i)
        text += std::to_string(i) + (i % 7 == 0 ? ",\"two\nlines, \"\"q\"\"\"\n" : ",plain text of a line\n");
    write(path("big.csv"), text);
    Outcome one = run({"field", "get", "--csv", "-n", "2,1", "--threads", "1", "big.csv"});
    Outcome four = run({"field", "get", "--csv", "-n", "2,1", "--threads", "4", "big.csv"});
    ASSERT_EQ(one.status, 0) << one.err;
    EXPECT_EQ(four.status, 0) << four.err;
    // A plain truth test avoids printing megabytes when the outputs differ.
    EXPECT_TRUE(four.out == one.out) << "the outputs differ";
    const std::string head = "id,note\n0,\"two\nlines, \"\"q\"\"\"\n1,plain text of a line\n";
    EXPECT_EQ(one.out.substr(0, head.size()), head);
    write(path("bad.csv"), text + "x,\"y\"z\n" + text);
    Outcome bad = run({"field", "count", "--csv", "--threads", "4", "bad.csv"});
    EXPECT_EQ(bad.status, 1);
    // The header and 60000 rows make 60001 records, so the bad one is 60002. In x,"y"z the byte
    // after the closing quote is 5 bytes into the record, which starts at the size of the text
    // before it.
    EXPECT_NE(bad.err.find("bad.csv: record 60002 at byte " + std::to_string(text.size() + 5) + ": a closing quote"),
              std::string::npos)
        << bad.err;
}

}  // namespace
