// The tool's own parts, driven directly: numbers and currency read and written, escapes,
// its reading of templates and record strings, and reading input by lines.
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <fcntl.h>

#include "cli/call/bound_call.h"
#include "cli/call/call_arguments.h"
#include "cli/call/host_record.h"
#include "cli/escapes.h"
#include "cli/failure.h"
#include "cli/numbers.h"
#include "cli/output/line_io.h"
#include "cli/records/record_layout.h"
#include "cli/streams/stream.h"
#include "cli/streams/stream_job.h"
#include "frame/export_table.h"
#include "support.h"

namespace tallow::cli {
namespace {

using namespace std::string_literals;

// The message of the usage error that `f` ends with; empty when it ends normally.
template <typename F>
std::string usage_message(F f) {
    try {
        f();
    } catch (const Failure &failure) {
        // A Failure with any other status fails the test here, yet its message is still returned.
        // Other exception types are not caught and reach the test framework.
        EXPECT_EQ(failure.status, kExitUsage);
        return failure.message;
    }
    return "";
}

// The count is the value times 10000: "12.5" gives 125000 and "-0.0001" gives -1. Digits may be
// missing on one side of the point (".5", "7."), but not on both.
TEST(CliNumbers, CurrencyIsAnExactDecimalOfTenThousandths) {
    struct Case {
        const char *text;
        std::int64_t count;
    } cases[] = {
        {"0", 0},          {"12.5", 125000},     {"-0.0001", -1},        {"+3", 30000},
        {".5", 5000},      {"7.", 70000},        {"0.1", 1000},          {"-0", 0},
        {"922337203685477.5807", std::numeric_limits<std::int64_t>::max()},
        {"-922337203685477.5808", std::numeric_limits<std::int64_t>::min()},
        {"00001.2300", 12300},
    };
    for (const Case &c : cases) EXPECT_EQ(parse_currency(c.text, "x"), c.count) << c.text;
    // The two long values with a point lie one ten-thousandth beyond each end of the 64-bit range.
    // The others are refused for their form, for a fifth decimal place or for sheer size.
    for (const char *bad : {"", "-", ".", "1.23456", "922337203685477.5808", "-922337203685477.5809", "1e3", "1,5",
                            "1.2.3", " 1", "99999999999999999999"})
        EXPECT_NE(usage_message([&] { parse_currency(bad, "x"); }), "") << bad;
    // A fifth decimal place is an error, not rounded away, and the message has to give the reason.
    EXPECT_NE(usage_message([] { parse_currency("1.23456", "item 3"); }).find("at most four decimal places"),
              std::string::npos);
}

TEST(CliNumbers, CurrencyIsWrittenWithoutTrailingZeros) {
    struct Case {
        std::int64_t count;
        const char *text;
    } cases[] = {
        {0, "0"}, {125000, "12.5"}, {-1, "-0.0001"}, {30000, "3"}, {12345678, "1234.5678"}, {-10, "-0.001"},
        {std::numeric_limits<std::int64_t>::min(), "-922337203685477.5808"},
        {std::numeric_limits<std::int64_t>::max(), "922337203685477.5807"},
    };
    // Reading the text back must give the same count. The lowest count is the hard one: its
    // magnitude, 9223372036854775808, does not fit a positive std::int64_t, so neither direction
    // may go through a plain negation.
    for (const Case &c : cases) {
        EXPECT_EQ(format_currency(c.count), c.text);
        EXPECT_EQ(parse_currency(format_currency(c.count), "x"), c.count);
    }
}

TEST(CliNumbers, IntegersAndRealsAreRangeChecked) {
    EXPECT_EQ(parse_int16("-32768", "x"), -32768);
    EXPECT_EQ(parse_int16("+32767", "x"), 32767);
    EXPECT_EQ(parse_int32("-2147483648", "x"), std::numeric_limits<std::int32_t>::min());
    // The first two values are one step outside the 16-bit range. The rest show that the whole
    // text must be a decimal integer with at most one sign and no blank after it.
    for (const char *bad : {"32768", "-32769", "", "+", "1 ", "0x10", "1.0", "+-1"})
        EXPECT_NE(usage_message([&] { parse_int16(bad, "-n"); }), "") << bad;
    EXPECT_NE(usage_message([] { parse_int16("32768", "-n"); }).find("out of range"), std::string::npos);

    EXPECT_EQ(parse_single("1.5", "x"), 1.5f);
    EXPECT_EQ(parse_double("-2e-3", "x"), -2e-3);
    // Widened to double, the single nearest 0.1 would print as 0.10000000149011612, so the digits
    // must be chosen for the single type.
    EXPECT_EQ(format_single(parse_single("0.1", "x")), "0.1");  // the single's own shortest digits
    EXPECT_EQ(format_double(0.1), "0.1");
    EXPECT_EQ(format_double(parse_double("-inf", "x")), "-inf");
    EXPECT_EQ(format_single(parse_single("nan", "x")), "nan");
    // 1e39 is well formed but above the largest single, about 3.4e38, while the same text would be
    // fine for a double. Hexadecimal reals are refused too, though strtod would take them.
    for (const char *bad : {"1e39", "abc", "1.5.", "0x1p3", ""})
        EXPECT_NE(usage_message([&] { parse_single(bad, "x"); }), "") << bad;
    EXPECT_NE(usage_message([] { parse_double("1e400", "x"); }), "");
}

// Reals are rounded to the nearest value of the type, as strtod rounds: tiny values to the
// nearest denormal or to a zero of their sign; only values that round to an infinity fail.
TEST(CliNumbers, RealsRoundToTheNearestValueOfTheirType) {
    // The smallest single denormal is about 1.4e-45, so the rounding boundary is near 7.006e-46:
    // 7e-46 falls to zero and 8e-46 rises to the denormal.
    const float tiny_single = std::numeric_limits<float>::denorm_min();
    const double tiny_double = std::numeric_limits<double>::denorm_min();
    struct SingleCase {
        const char *text;
        float value;
    } singles[] = {
        {"1e-50", 0.0f},         {"-1e-50", -0.0f},      {"7e-46", 0.0f},  // below half the smallest denormal
        {"8e-46", tiny_single},  {"1.4e-45", tiny_single}, {"1e-40", 1e-40f},
        {"3.4028235e38", std::numeric_limits<float>::max()},
    };
    for (const SingleCase &c : singles) {
        float got = parse_single(c.text, "x");
        EXPECT_EQ(got, c.value) << c.text;
        // 0.0f and -0.0f compare equal, so the check above cannot see a lost sign; signbit can.
        EXPECT_EQ(std::signbit(got), std::signbit(c.value)) << c.text;
    }
    EXPECT_EQ(parse_double("1e-400", "x"), 0.0);
    EXPECT_TRUE(std::signbit(parse_double("-1e-400", "x")));
    // Half of the smallest double denormal is about 2.47e-324, so 2.5e-324 rounds up to the
    // denormal and 2.4e-324 down to zero.
    EXPECT_EQ(parse_double("2.5e-324", "x"), tiny_double);
    EXPECT_EQ(parse_double("2.4e-324", "x"), 0.0);
    for (const char *over : {"3.5e38", "-1e39"})
        EXPECT_NE(usage_message([&] { parse_single(over, "x"); }).find("out of range for a single real"), std::string::npos) << over;
    EXPECT_NE(usage_message([] { parse_double("-2e308", "x"); }).find("out of range for a double real"), std::string::npos);
}

TEST(CliEscapes, DecodeAndQuote) {
    EXPECT_EQ(decode_escapes("a\\tb\\n\\r\\0\\\\\\x41\\xfF", "x"), "a\tb\n\r\0\\A\xff"s);
    EXPECT_EQ(decode_escapes("plain \"text\"", "x"), "plain \"text\"");
    // In turn: a backslash with nothing after it, an unknown letter, \x with no digit, \x with
    // only one digit, and \x with a character that is not hexadecimal.
    for (const char *bad : {"\\", "a\\q", "\\x", "\\x4", "\\xg0"})
        EXPECT_NE(usage_message([&] { decode_escapes(bad, "-d"); }), "") << bad;
    EXPECT_EQ(quote_bytes("a\tb\"\\\0\x7f\xff"s), "\"a\\tb\\\"\\\\\\0\\x7f\\xff\"");
    std::string every_byte;
    for (int b = 0; b < 256; ++b) every_byte += static_cast<char>(b);
    // Where char is signed, bytes from 0x80 up are negative and fail the first comparison; where
    // it is unsigned they fail the second. Either way only printable ASCII passes.
    for (char c : quote_bytes(every_byte)) EXPECT_TRUE(c >= 0x20 && c < 0x7f) << static_cast<int>(c);
    EXPECT_EQ(hex_of("\x01\xab"), "01ab");
}

TEST(CliTemplate, ScanFollowsTheGrammar) {
    // Blanks and commas separate the four entries. Their items add up as 3*2 + 1 + 1 + 2 = 10, the
    // lower-case r repeating just as R does.
    TemplateScan scan = scan_template("R3A2% &x12, $*10 r2$", TemplateEnd::Length);
    ASSERT_FALSE(scan.fault);
    ASSERT_EQ(scan.entries().size(), 4u);
    EXPECT_EQ(scan.entries()[0].items, 6);
    EXPECT_EQ(item_type_of(scan.entries()[2]).text(), "$*10");
    EXPECT_EQ(scan.entries()[3].pieces, 2);
    EXPECT_EQ(scan.record_items(), 10u);

    // Here entries counts those completed before the scan stopped, and fault_at is a zero-based
    // index into the template: "%Q%" yields one entry, then a fault at 1. A repeat must touch its
    // type, so "R2 %" faults at the blank, index 2.
    struct Case {
        std::string tmpl;
        std::size_t entries;
        bool fault;
        std::size_t fault_at;
    } cases[] = {
        {"R2 %", 0, true, 2}, {"A3,%", 0, true, 2}, {"R %", 1, false, 0}, {"%5", 1, true, 1},
        {"$ *5", 1, true, 2}, {"%R5", 1, false, 0}, {"%\0%"s, 1, true, 1}, {"%Q%", 1, true, 1},
        {"", 0, false, 0},    {"X9%", 1, false, 0},
    };
    for (const Case &c : cases) {
        TemplateScan s = scan_template(c.tmpl, TemplateEnd::Length);
        EXPECT_EQ(s.entries().size(), c.entries) << c.tmpl;
        EXPECT_EQ(s.fault, c.fault) << c.tmpl;
        if (c.fault) {
            EXPECT_EQ(s.fault_at, c.fault_at) << c.tmpl;
        }
    }
    // the whole-record functions end the template at its first zero byte
    TemplateScan zero = scan_template("%\0Q"s, TemplateEnd::FirstZero);
    // Under TemplateEnd::Length a zero byte is itself a fault, as "%\0%" shows above. Here it ends
    // the template, so the Q behind it is not reached.
    EXPECT_FALSE(zero.fault);
    EXPECT_EQ(zero.entries().size(), 1u);
    // a count that wraps to 0 has no items in a record string
    EXPECT_EQ(scan_template("R256A256%", TemplateEnd::Length).record_items(), 0u);
}

TEST(CliTemplate, HostRecordLayout) {
    // The runs are packed without gaps: % takes bytes 0-1, two 5-byte fields take 2-11, one 4-byte
    // slot takes 12-15 and four 4-byte integers take 16-31. The values number 1 + 2 + 3 + 4 = 10,
    // and items are numbered from 1, so the last run begins at item 7.
    HostLayout layout = lay_out_host_record(scan_template("%R2$*5A3$R2A2&", TemplateEnd::FirstZero));
    ASSERT_EQ(layout.runs.size(), 4u);
    EXPECT_EQ(layout.runs[1].offset, 2u);
    EXPECT_EQ(layout.runs[1].fields, 2u);
    EXPECT_EQ(layout.runs[1].field_size, 5u);
    EXPECT_EQ(layout.runs[2].offset, 12u);  // one slot of three strings
    EXPECT_EQ(layout.runs[2].fields, 1u);
    EXPECT_EQ(layout.runs[2].per_field, 3u);
    EXPECT_EQ(layout.runs[3].offset, 16u);
    EXPECT_EQ(layout.runs[3].fields, 4u);
    EXPECT_EQ(layout.runs[3].first_item, 7u);
    EXPECT_EQ(layout.size, 32u);
    EXPECT_EQ(layout.values, 10u);

    EXPECT_EQ(lay_out_host_record(scan_template("R32767%", TemplateEnd::FirstZero)).size, 65534u);
    // One more integer than the line above makes 32768 * 2 = 65536 bytes, which is refused.
    EXPECT_NE(usage_message([] { lay_out_host_record(scan_template("R32767%%", TemplateEnd::FirstZero)); }), "");
    // 256 * 256 is the count that wraps to 0 in record_items(). The layout must refuse it and name
    // the true number instead of laying out nothing.
    EXPECT_NE(usage_message([] { lay_out_host_record(scan_template("R256A256$", TemplateEnd::FirstZero)); })
                  .find("65536 items"),
              std::string::npos);
}

TEST(CliTemplate, RecordWalk) {
    TemplateScan scan = scan_template("%$&", TemplateEnd::Length);
    // The size of a string item includes its 2-byte length word: "ab" occupies 4 bytes from offset
    // 2, which puts the integer at 6 and the end at 10.
    RecordWalk whole = walk_record(scan, "\x07\0\x02\0ab\x01\0\0\0"s);
    ASSERT_FALSE(whole.damaged);
    ASSERT_EQ(whole.items.size(), 3u);
    EXPECT_EQ(whole.items[1].offset, 2u);
    EXPECT_EQ(whole.items[1].size, 4u);
    EXPECT_EQ(whole.items[2].offset, 6u);
    EXPECT_EQ(whole.end, 10u);

    // A record may stop between entries, even before the first, without being damaged. In the
    // damage text items count from 1 and offsets from 0, and items counts only those read whole
    // before the damage.
    struct Case {
        std::string record;
        std::size_t items;
        bool damaged;
        const char *damage;
    } cases[] = {
        {"", 0, false, ""},
        {"\x07\0"s, 1, false, ""},
        {"\x07"s, 0, true, "item 1 (%) needs 2 bytes at offset 0, 1 left"},
        {"\x07\0\x01"s, 1, true, "item 2 ($) needs a 2-byte length word at offset 2, 1 left"},
        {"\x07\0\x09\0ab"s, 1, true, "item 2 ($) has the length 9 at offset 2, but only 2 bytes follow"},
        {"\x07\0\0\0\x01"s, 2, true, "item 3 (&) needs 4 bytes at offset 4, 1 left"},
    };
    for (const Case &c : cases) {
        RecordWalk w = walk_record(scan, c.record);
        EXPECT_EQ(w.items.size(), c.items) << c.damage;
        EXPECT_EQ(w.damaged, c.damaged) << c.damage;
        EXPECT_EQ(w.damage, c.damage);
    }
    // inside an entry the bytes must hold every item; between entries the walk ends quietly
    EXPECT_TRUE(walk_record(scan_template("R3%", TemplateEnd::Length), "\0\0\0\0"s).damaged);
    // Both templates ask for 6 bytes and get 4. R3% is one entry cut short, while %%% is three
    // entries, of which two are complete and the third is simply absent.
    EXPECT_FALSE(walk_record(scan_template("%%%", TemplateEnd::Length), "\0\0\0\0"s).damaged);
}

// Standard input for a LineReader: a pipe filled by a writer thread would do; a file
// is simpler and reads the same.
class CliLines : public ::testing::Test {
protected:
    // Collects lines until the reader returns anything but Line. That final status goes to last,
    // and number is the reader's line count at that moment.
    std::vector<std::string> lines_of(const std::string &input, LineReader::Status &last, std::uint64_t &number) {
        // one file per process: ctest runs each test as its own process, several at once
        std::string path = ::testing::TempDir() + "tallow-lines-" + std::to_string(::getpid());
        FILE *f = std::fopen(path.c_str(), "wb");
        std::fwrite(input.data(), 1, input.size(), f);
        std::fclose(f);
        FILE *in = std::fopen(path.c_str(), "rb");
        // The reader takes the bare descriptor. Nothing is read through the FILE itself, so no
        // bytes are lost to its buffer; it must stay open until the reader has finished.
        LineReader reader(fileno(in));
        std::vector<std::string> lines;
        std::string_view line;
        while ((last = reader.next(line)) == LineReader::Status::Line) lines.emplace_back(line);
        number = reader.line_number();
        std::fclose(in);
        std::remove(path.c_str());
        return lines;
    }
};

TEST_F(CliLines, SplitsAtNewlinesOnly) {
    LineReader::Status last;
    std::uint64_t number = 0;
    // A carriage return and a zero byte are ordinary content, an empty line counts as a line, and
    // the last line needs no newline.
    EXPECT_EQ(lines_of("a\r\n\nb\0c\nlast"s, last, number), (std::vector<std::string>{"a\r", "", "b\0c"s, "last"}));
    EXPECT_EQ(last, LineReader::Status::End);
    EXPECT_EQ(lines_of("", last, number), std::vector<std::string>{});
    EXPECT_EQ(lines_of("\n", last, number), std::vector<std::string>{""});
}

TEST_F(CliLines, LongLinesAcrossBufferRefills) {
    LineReader::Status last;
    std::uint64_t number = 0;
    // many lines of the longest size, so that lines straddle the reader's buffer
    std::string input;
    // Neighbouring lines use different letters, so bytes carried into the wrong line after a
    // refill would show up in the comparison.
    for (int i = 0; i < 40; ++i) input += std::string(kMaxLine, static_cast<char>('a' + i % 26)) + "\n";
    std::vector<std::string> lines = lines_of(input, last, number);
    ASSERT_EQ(lines.size(), 40u);
    for (int i = 0; i < 40; ++i) EXPECT_EQ(lines[static_cast<std::size_t>(i)], std::string(kMaxLine, static_cast<char>('a' + i % 26)));
    EXPECT_EQ(last, LineReader::Status::End);

    lines = lines_of(input + std::string(kMaxLine + 1, 'z') + "\nnext\n", last, number);
    EXPECT_EQ(lines.size(), 40u);
    EXPECT_EQ(last, LineReader::Status::TooLong);
    EXPECT_EQ(number, 41u);
    // The limit also holds for a last line without a newline, which must give TooLong and not End.
    lines = lines_of("x\n" + std::string(kMaxLine + 1, 'z'), last, number);
    EXPECT_EQ(last, LineReader::Status::TooLong);
    EXPECT_EQ(number, 2u);
}

// A file of the given bytes, removed when the test ends.
class TempFile {
public:
    // mkstemp replaces the six X characters in place, so path_ must be writable and already holds
    // the real name when the body ends.
    explicit TempFile(const std::string &bytes) : path_(::testing::TempDir() + "tallow-parts-XXXXXX") {
        int fd = ::mkstemp(path_.data());
        EXPECT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        ::close(fd);
    }
    ~TempFile() { ::unlink(path_.c_str()); }
    const std::string &path() const { return path_; }
    // Opens the file afresh on each call, so it sees whatever other descriptors have written by
    // then.
    std::string text() const {
        std::string bytes;
        FILE *f = std::fopen(path_.c_str(), "rb");
        // c is an int so that the byte 0xff stays distinct from EOF.
        for (int c; (c = std::fgetc(f)) != EOF;) bytes += static_cast<char>(c);
        std::fclose(f);
        return bytes;
    }

private:
    std::string path_;
};

using CliResources = test::LeakCheck;

// Runs DS_GETFIELD field 2 over `input` on the line-by-line path, over the exports; the
// output, and the usage error that ended the run, if any.
std::pair<std::string, std::string> get_field_2(const std::string &input, const std::string &error_prefix = "") {
    TempFile in(input), out("");
    std::string message;
    {
        StreamJob job;
        job.delimiter = ",";
        job.fields = FieldList::parse("2", "-n");
        // The TempFile already exists, so no O_CREAT is needed.
        int out_fd = ::open(out.path().c_str(), O_WRONLY);
        Output output(out_fd);
        StreamReport report;
        report.print = false;
        // The usage error is caught inside this call, so the flush below still runs and the
        // results made before the error reach the file.
        message = usage_message([&] { run_lines([&] { return make_export_op(job); }, {{in.path()}}, output, report); });
        output.flush();
        ::close(out_fd);
    }
    // The file name differs from run to run, so it is cut off with its ": " to leave a fixed text
    // to compare. Only whether error_prefix is empty matters; its content is not used.
    if (!error_prefix.empty() && message.rfind(in.path() + ": ", 0) == 0) message = message.substr(in.path().size() + 2);
    return {out.text(), message};
}

TEST_F(CliResources, StreamModeFreesEveryResultAndItsVariable) {
    // The line "e" has no second field and gives an empty output line, so input and output lines
    // stay in step.
    EXPECT_EQ(get_field_2("a,b\nc,d\ne\n"), std::make_pair(std::string("b\nd\n\n"), std::string()));
    // a result the host cannot make reads as empty, and the run goes on
    tallow_fail_call(TALLOW_FAULT_STR_TEMP, 2);
    // The second temporary string fails, so "d" becomes an empty line; the third result is made
    // normally.
    EXPECT_EQ(get_field_2("a,b\nc,d\ne,f\n").first, "b\n\nf\n");
    // a line too long ends the run after the earlier results, and takes nothing with it
    auto [out, message] = get_field_2("a,b\n" + std::string(kMaxLine + 1, ',') + "\n", "strip");
    EXPECT_EQ(out, "b\n");
    EXPECT_EQ(message, "line 2 is longer than 65535 bytes, more than a host string holds");
}

TEST_F(CliResources, HostRecordsPackAndUnpackWithNothingLeft) {
    if (frame::find_export("SS_STOREALL") == nullptr || frame::find_export("SS_FETCHALL") == nullptr)
        GTEST_SKIP() << "whole-record functions not built yet";
    const std::string tmpl = "%$*5A2$$";
    HostLayout layout = lay_out_host_record(scan_template(tmpl, TemplateEnd::FirstZero));
    // There is one value for each item: the integer as its two raw bytes, the fixed field, the two
    // strings that share the A2 slot, and the last string.
    const std::vector<std::string> values = {"\x07\0"s, "AB", "one", "", "three"};
    std::string packed;
    {
        HostRecord host(layout);
        host.store(values);
        test::Var record;
        ASSERT_EQ(store_all(host, tmpl, record), 0);
        packed = record.text();
        // "AB" is packed with length 2 although its field is 5 bytes wide, so the padding is left
        // out. The empty string keeps its length word, which is zero.
        EXPECT_EQ(packed, "\x07\0\x02\0AB\x03\0one\0\0\x05\0three"s);
        // With the next allocation failing, the call returns -3 and record must still hold the
        // bytes of the earlier success.
        tallow_fail_call(TALLOW_FAULT_MEM_ALLOC, 1);
        EXPECT_EQ(store_all(host, tmpl, record), -3);
        EXPECT_EQ(record.text(), packed);
    }
    {
        HostRecord host(layout);
        host.prepare_fetch();
        ASSERT_EQ(fetch_all(packed, tmpl, host), 0);
        // A new host record is used, so these values can only come from packed. The fixed field
        // comes back padded with blanks to its full 5 bytes.
        EXPECT_EQ(host.values(), (std::vector<std::string>{"\x07\0"s, "AB   ", "one", "", "three"}));
    }
    {
        HostRecord host(layout);
        host.prepare_fetch();
        // Failing the second assignment, not the first, stops the fetch part way, when one string
        // has already been assigned.
        tallow_fail_call(TALLOW_FAULT_STR_ASSIGN, 2);
        EXPECT_EQ(fetch_all(packed, tmpl, host), -3);
    }
}

// The strings that SS_FETCHALL makes for the null slots of a host record given to call
// are the tool's to end, once their handles are shown; so are none of the others.
TEST_F(CliResources, CallEndsTheStringsAFetchMadeForSlots) {
    TempFile sink("");
    int fd = ::open(sink.path().c_str(), O_WRONLY);
    {
        // The template needs four 4-byte slots, one for $, one shared by A2$ and two for R2$,
        // hence the 16. The record holds five strings for them: "hi", "abc", an empty one, "z" and
        // "y".
        PreparedCall call({"SS_FETCHALL", "\\x02\\0hi\\x03\\0abc\\0\\0\\x01\\0z\\x01\\0y", "$A2$R2$", "16"}, true);
        Output out(fd);
        call.invoke(out);
    }
    {
        // a slot given a handle of its own keeps it: only new handles were made by the call
        test::Var mine("old");
        HostString h = mine;
        // Takes the handle's bytes as they lie in memory, so the record passed to the call
        // contains the very handle that mine owns.
        std::string hex = hex_of(std::string_view(reinterpret_cast<const char *>(&h), sizeof h));  // little-endian
        PreparedCall call({"SS_FETCHALL", "\\x02\\0hi", "$", "x" + hex}, true);
        Output out(fd);
        call.invoke(out);
        // The fetch assigned through the shared handle, so mine sees the new text. mine is
        // destroyed after call and ends the string itself; if the call ended it too, it would be
        // freed twice.
        EXPECT_EQ(mine.text(), "hi");
    }
    ::close(fd);
    EXPECT_NE(sink.text().find("0\nhost_record=x"), std::string::npos) << sink.text();
}

}  // namespace
}  // namespace tallow::cli
