// Golden tests of the tallow tool: each case runs the built tool with its arguments and
// standard input and compares standard output and the exit status, and, for failures,
// a part of standard error.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <nlohmann/json.hpp>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "frame/export_table.h"
#include "tallow11/tallow11.hpp"
#include "scratch_dir.h"
#include "support.h"

// Runs the built tool as a child process and pins its exact output, exit status and error text,
// command by command. A fixture writes standard input to a scratch folder, spawns the tool with
// its three streams on files and reads them back; most tests are tables of cases handed to one
// checking loop. Tests that need a terminal, a pipe, another user or a signal start the process
// themselves. Across the tables status 2 stands for a refused request or an unusable file and 1
// for data that could not be fully handled. Tests that depend on particular exports skip
// themselves while those are absent from the export table.
extern char **environ;

namespace tallow {
namespace {

using namespace std::string_literals;

struct Outcome {
    std::string out, err;
    // Stays -1 when no process was started, as when no pseudo-terminal can be had, so it cannot
    // pass for a real exit status.
    int status = -1;
};

// Cases are brace lists, so the order of the fields is part of every table below. The status and
// the error text may be left out, which stands for success.
struct Case {
    std::vector<std::string> args;
    std::string input;
    std::string out;
    int status = 0;
    std::string err = "";  // a part of standard error; checked when not empty
};

// Only for failure messages: a quote inside an argument is not escaped, so the text may not be fit
// to paste into a shell.
std::string shown(const std::vector<std::string> &args) {
    std::string text = "tallow";
    for (const std::string &a : args) text += " '" + a + "'";
    return text;
}

// The child keeps the test's own working directory, so cases must name scratch files through
// path() rather than by bare names.
class Golden : public test::InScratchDir<> {
protected:
    Golden() : InScratchDir("tallow-golden-") {}

    // Runs the tool with `args`, standard input from the file `in`, standard output to the
    // file `out` (opened with `out_flags`) and standard error to the file "stderr"; its
    // exit status, 128 + the signal when a signal ended it, 0 when it could not start.
    int spawn(const std::vector<std::string> &args, const std::string &in, const std::string &out,
              int out_flags) const {
        // The first word is the program's own path, as a process expects in argv[0]; the arguments
        // follow unchanged, with no shell in between to interpret them.
        std::vector<std::string> words = {TALLOW_CLI};
        words.insert(words.end(), args.begin(), args.end());
        std::vector<char *> argv;
        // argv points into the strings of words, so words must not be changed or go away before
        // the child has been spawned.
        for (std::string &w : words) argv.push_back(w.data());
        // The argument array must end in a null pointer, which is how the new process finds the
        // number of its arguments.
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // These actions run in the child before the tool starts, so the test's own streams are
        // left alone. Standard input is opened without a create flag, so that file has to exist
        // already.
        posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), out_flags, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, path("stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        pid_t pid = 0;
        int result = 0;
        if (posix_spawn(&pid, TALLOW_CLI, &actions, nullptr, argv.data(), environ) == 0) {
            int status = 0;
            ::waitpid(pid, &status, 0);
            // A signal is folded into the number as shells do it: an end by signal 15 gives 143,
            // which cannot be mistaken for the tool's own 1 or 2.
            result = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        posix_spawn_file_actions_destroy(&actions);
        return result;
    }

    // Runs the tool with `args` and `input` on standard input.
    Outcome run(const std::vector<std::string> &args, const std::string &input = "") const {
        // Rewritten on every run, even for cases without input, so that nothing left by the
        // previous case can be read.
        write(path("stdin"), input);
        Outcome result;
        result.status = spawn(args, path("stdin"), path("stdout"), O_WRONLY | O_CREAT | O_TRUNC);
        result.out = read(path("stdout"));
        result.err = read(path("stderr"));
        return result;
    }

    // Runs the tool with `args` and its standard output on a terminal (a pseudo-terminal
    // of the test's own); the exit status and standard error.
    Outcome run_on_terminal(const std::vector<std::string> &args) const {
        Outcome result;
        // O_NOCTTY keeps the new terminal from becoming the controlling terminal of the test
        // process.
        int master = ::posix_openpt(O_RDWR | O_NOCTTY);
        // The other side can be opened by name only after grantpt and unlockpt, so the three calls
        // must succeed in this order before ptsname is used.
        if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
            ADD_FAILURE() << "no pseudo-terminal";
            return result;
        }
        // Nothing reads the master side while the tool runs, and spawn waits for the exit, so this
        // suits only runs with little output; a long one would fill the terminal's buffer and
        // block. The output is not collected, which leaves out empty.
        result.status = spawn(args, "/dev/null", ::ptsname(master), O_WRONLY | O_NOCTTY);
        ::close(master);
        result.err = read(path("stderr"));
        return result;
    }

    // Skips the test while an export it needs is not in the export table.
    static bool missing(std::initializer_list<const char *> names) {
        for (const char *name : names)
            if (frame::find_export(name) == nullptr) return true;
        return false;
    }

    // Runs every case and compares its output, status and error text.
    void check(std::span<const Case> cases) const {
        for (const Case &c : cases) {
            Outcome r = run(c.args, c.input);
            EXPECT_EQ(r.out, c.out) << shown(c.args);
            EXPECT_EQ(r.status, c.status) << shown(c.args) << "\n" << r.err;
            if (!c.err.empty()) {
                EXPECT_NE(r.err.find(c.err), std::string::npos) << shown(c.args) << "\n" << r.err;
            }
            if (c.status == 0) {
                EXPECT_EQ(r.err, "") << shown(c.args);
            }
        }
    }
};

// Delimiters are matched from the left, so a:::b split at :: gives a and :b. Positions count from
// 1: the second comma of a,b,c is at 4. In ab,cd position 3 is the delimiter itself and answers
// -1, position 4 lies in field 2, and a position past the end answers 0. An empty line still has
// one field, and a CR before the line end belongs to the last field.
TEST_F(Golden, FieldReading) {
    const Case cases[] = {
        {{"field", "get", "-d", ",", "-n", "2", "--text", "a,b,c"}, "", "b\n"},
        {{"field", "get", "-d", ",", "-n", "2"}, "a,b,c\n,x\n\nlast", "b\nx\n\n\n"},
        {{"field", "get", "-d", "::", "-n", "2", "--text", "a:::b"}, "", ":b\n"},
        {{"field", "get", "-d", ",", "-n", "-1", "--text", "a,b"}, "", "a\n"},  // -1: fields 1 to 1
        {{"field", "get", "-n", "2"}, "a\tb\n", "b\n"},  // a tab by default, like cut
        {{"field", "get", "-d", ",", "-n", "2"}, "a,b\r\n", "b\r\n"},
        {{"field", "count", "-d", ",", "--text", "a,b,c"}, "", "3\n"},
        {{"field", "count", "-d", ","}, "\n,\n,,\n", "1\n2\n3\n"},
        {{"field", "count", "-d", "", "--text", "abc"}, "", "1\n"},
        {{"field", "dlms", "-d", "::", "--text", "a::::b"}, "", "2\n"},
        {{"field", "finddlm", "-d", ",", "-n", "2", "--text", "a,b,c"}, "", "4\n"},
        {{"field", "finddlm", "-d", ",", "-n", "0", "--text", "a,b,c"}, "", "0\n"},
        {{"field", "tell", "-d", ",", "-p", "1"}, "", ""},  // no lines, no results
        {{"field", "tell", "-d", ",", "-p", "3", "--text", "ab,cd"}, "", "-1\n"},
        {{"field", "tell", "-d", ",", "-p", "4"}, "ab,cd\na\n", "2\n0\n"},
        {{"field", "tell", "-d", ",", "-p", "70000", "--text", "ab,cd"}, "", "0\n"},
    };
    check(cases);
}

// With -e the escapes in the delimiter and in --text are decoded before use; without it \0 is two
// ordinary bytes, which do not occur in the input, so the count is 1. Inputs that hold real zero
// bytes need the s suffix to keep their length. A malformed escape is refused with the name of the
// option that held it.
TEST_F(Golden, EscapesAndZeroBytes) {
    const Case cases[] = {
        {{"field", "get", "-e", "-d", "\\0", "-n", "3", "--text", "a\\0b\\0c"}, "", "c\n"},
        {{"field", "get", "-e", "-d", "\\x2c", "-n", "2", "--text", "a,b\\tc"}, "", "b\tc\n"},
        {{"field", "get", "-d", ",", "-n", "1"}, "x\0y,z\n"s, "x\0y\n"s},
        {{"field", "get", "-e", "-d", ",", "-n", "2", "--text", "a,b\\nc"}, "", "b\nc\n"},  // written as it is
        {{"field", "get", "-e", "-d", "\\\\", "-n", "2", "--text", "a\\\\b\\r"}, "", "b\r\n"},
        {{"field", "get", "-d", "\\t", "-n", "2", "--text", "a\\tb"}, "", "b\n"},  // without -e a backslash is a byte
        {{"field", "count", "-d", "\\0"}, "a\0b\0c\n"s, "1\n"},
        {{"field", "count", "-e", "-d", "\\0"}, "a\0b\0c\n"s, "3\n"},
        {{"field", "get", "-e", "-d", "\\q", "-n", "1", "--text", "x"}, "", "", 2, "unknown escape \\q in -d"},
        {{"field", "get", "-e", "-d", "\\x4", "-n", "1", "--text", "x"}, "", "", 2, "\\x needs two hex digits"},
        {{"field", "get", "-e", "-d", ",", "-n", "1", "--text", "x\\"}, "", "", 2, "a lone backslash ends --text"},
    };
    check(cases);
}

// The edges matter more than the plain cases. Putting field 6 into a,b,c adds the missing
// delimiters, inserting at 0 appends, and removing a field that does not exist gives an empty
// line. An empty first field goes with its delimiter when field 2 is edited: ,b,c becomes X,c on
// put and c on remove. These results are pinned, so tidying them up would change the tool's
// output.
TEST_F(Golden, FieldEditing) {
    if (missing({"DS_PUTFIELD", "DS_INSERTFIELD", "DS_REMOVEFIELD"})) GTEST_SKIP() << "field editing not built yet";
    const Case cases[] = {
        {{"field", "put", "-d", ",", "-n", "2", "X", "--text", "a,b,c"}, "", "a,X,c\n"},
        {{"field", "put", "-d", ",", "-n", "6", "X", "--text", "a,b,c"}, "", "a,b,c,,,X\n"},
        {{"field", "put", "-d", ",", "-n", "2", "X"}, "a,b,c\n,b,c\n", "a,X,c\nX,c\n"},
        {{"field", "insert", "-d", ",", "-n", "2", "X", "--text", "a,b,c"}, "", "a,X,b,c\n"},
        {{"field", "insert", "-d", ",", "-n", "0", "X", "--text", "a,b,c"}, "", "a,b,c,X\n"},
        {{"field", "insert", "-d", ",", "-n", "1", "", "--text", "a,b"}, "", ",a,b\n"},
        {{"field", "remove", "-d", ",", "-n", "2", "--text", "a,b,c"}, "", "a,c\n"},
        {{"field", "remove", "-d", ",", "-n", "2"}, "a,b,c\n,b,c\n", "a,c\nc\n"},
        {{"field", "remove", "-d", ",", "-n", "4", "--text", "a,b,c"}, "", "\n"},
    };
    check(cases);
}

// Without -m the whole field must match, so apple finds neither Apple nor apple pie and answers 0.
// Starting at field 4 still numbers from the beginning of the line, hence 4 for pie. Replacement
// works from the left without overlap: a:::b with :: turned into - gives a-:b.
TEST_F(Golden, FieldSearchAndReplace) {
    if (missing({"DS_FINDFIELD", "DS_REPLACEDLMS"})) GTEST_SKIP() << "field search not built yet";
    const std::string fruit = "Apple,banana,Cherry,apple pie";
    const Case cases[] = {
        {{"field", "find", "-d", ",", "apple", "--text", fruit}, "", "0\n"},
        {{"field", "find", "-d", ",", "-i", "apple", "--text", fruit}, "", "1\n"},
        {{"field", "find", "-d", ",", "-m", "prefix", "ban", "--text", fruit}, "", "2\n"},
        {{"field", "find", "-d", ",", "-m", "contains", "-i", "AN", "--text", fruit}, "", "2\n"},
        {{"field", "find", "-d", ",", "-m", "contains", "-s", "4", "pie", "--text", fruit}, "", "4\n"},
        {{"field", "find", "-d", ",", "-s", "2", "-i", "apple", "--text", fruit}, "", "0\n"},
        {{"field", "find", "-d", ",", "-m", "contains", "b"}, "a,b\nc\n", "2\n0\n"},
        {{"field", "find", "-d", ",", "-m", "nearly", "b", "--text", "a,b"}, "", "", 2, "--match"},
        {{"field", "replace", "-d", ",", "-r", ";", "--text", "a,b,c"}, "", "a;b;c\n"},
        {{"field", "replace", "-d", ",", "-r", "", "--text", "a,b,c"}, "", "abc\n"},
        {{"field", "replace", "-d", "::", "-r", "-"}, "a:::b\n", "a-:b\n"},
    };
    check(cases);
}

// Trim removes spaces at both ends and shrinks inner runs to one, but a tab is not a space to it.
// Proper starts a new word after a digit and not after an apostrophe, so 1st becomes 1St while
// o'neil becomes O'neil.
TEST_F(Golden, Text) {
    if (missing({"US_TRIM", "US_PROPER", "US_REVERSE"})) GTEST_SKIP() << "trimming not built yet";
    const Case cases[] = {
        {{"text", "trim", "--text", "  a   b  c "}, "", "a b c\n"},
        {{"text", "trim"}, "   \n\tx \n", "\n\tx\n"},
        {{"text", "proper", "--text", "hELLO wORLD"}, "", "Hello World\n"},
        {{"text", "proper"}, "o'neil\n1st\n", "O'neil\n1St\n"},
        {{"text", "reverse", "--text", "abc"}, "", "cba\n"},
        {{"text", "reverse"}, "a\0b\n"s, "b\0a\n"s},
        // empty fields: nothing to copy, no room to copy into
        {{"text", "translate", "a", "a", "-d", ",", "-n", "1"}, ",x\n", ",x\n"},
        {{"text", "translate", "a", "b", "-d", ",", "-n", "1"}, ",x\n", ",x\n"},
        {{"text", "reverse", "-d", ",", "-n", "1"}, ",x\n", ",x\n"},
        {{"text", "proper", "-d", ",", "-n", "1"}, ",x\n", ",x\n"},
    };
    check(cases);
}

// When the padding is odd, centring puts the extra byte on the right: ab in 5 has 3 to add, 1
// before and 2 after. A value too long for right justification keeps its right end, so 1234 in 3
// gives 234. A negative width counts by its size, and only the first byte of a longer fill is
// used.
TEST_F(Golden, Justification) {
    if (missing({"US_LJUSTIFY", "US_RJUSTIFY", "US_CJUSTIFY"})) GTEST_SKIP() << "justification not built yet";
    const Case cases[] = {
        {{"text", "ljust", "-w", "5", "-f", "*", "--text", "ab"}, "", "ab***\n"},
        {{"text", "rjust", "-w", "5", "-f", "*", "--text", "ab"}, "", "***ab\n"},
        {{"text", "cjust", "-w", "5", "-f", "*", "--text", "ab"}, "", "*ab**\n"},
        {{"text", "cjust", "-w", "6", "--text", "ab"}, "", "  ab  \n"},
        {{"text", "rjust", "-w", "4", "--text", "abcdef"}, "", "cdef\n"},
        {{"text", "ljust", "-w", "-5", "-f", "xyz", "--text", "ab"}, "", "abxxx\n"},
        {{"text", "rjust", "-w", "3", "-f", "0"}, "7\n42\n1234\n", "007\n042\n234\n"},
        {{"text", "ljust", "-w", "40000", "--text", "ab"}, "", "", 2, "bad number '40000' for -w"},
    };
    check(cases);
}

// Translation maps each byte of the source once, so swapping a and b turns ab into ba and does not
// feed a result back into the table. Sets of unequal length are refused, since a byte without a
// partner would have no translation.
TEST_F(Golden, Filtering) {
    if (missing({"US_STRIPOUT", "US_LEAVEONLY", "US_TRANSLATE"})) GTEST_SKIP() << "filtering not built yet";
    const Case cases[] = {
        {{"text", "stripout", "-", "--text", "a-b-c"}, "", "abc\n"},
        {{"text", "stripout", "-e", "\\0"}, "a\0b\n"s, "ab\n"},
        {{"text", "leaveonly", "12", "--text", "x1y22z"}, "", "122\n"},
        {{"text", "translate", "abc", "xyz", "--text", "abcabc"}, "", "xyzxyz\n"},
        {{"text", "translate", "ab", "ba"}, "ab\nba\n", "ba\nab\n"},
        {{"text", "translate", "abc", "xy", "--text", "abc"}, "", "", 2, "FROM has 3 bytes and TO 2"},
    };
    check(cases);
}

// Field lists as cut takes them, fields counted from the end with L, joined by the
// delimiter or --output-delimiter; each field is what DS_GETFIELD gives.
// -u: the text commands, field finddlm and field tell on UTF-8 characters; a line that is
// not UTF-8 is written unchanged, named with its file, line and offset, and the run ends
// with status 1 after every line.
TEST_F(Golden, Utf8Characters) {
    const Case cases[] = {
        {{"text", "reverse", "-u"}, "héllo\n😀a€\n", "olléh\n€a😀\n"},
        {{"text", "reverse"}, "hé\n", "\xa9\xc3h\n"},  // without -u: bytes, as the export
        {{"text", "proper", "-u", "--text", "élan vital"}, "", "Élan Vital\n"},
        {{"text", "proper", "--utf8", "-d", ",", "-n", "2", "--text", "école,éCOLE"}, "", "école,École\n"},
        {{"text", "ljust", "-u", "-w", "5", "-f", "€", "--text", "ab"}, "", "ab€€€\n"},
        {{"text", "cjust", "-u", "-w", "4", "-f", "·", "--text", "é"}, "", "·é··\n"},
        {{"text", "rjust", "-u", "-w", "2", "--text", "ñandú"}, "", "dú\n"},
        {{"text", "trim", "-u", "--text", "  é  à "}, "", "é à\n"},
        {{"text", "stripout", "-u", "é", "--text", "naïve é"}, "", "naïve \n"},
        {{"text", "leaveonly", "-u", "€😀", "--text", "a€b😀"}, "", "€😀\n"},
        {{"text", "translate", "-u", "éè", "ee", "--text", "élève"}, "", "eleve\n"},
        {{"field", "finddlm", "-u", "-d", ",", "-n", "1", "--text", "café,bar"}, "", "5\n"},
        {{"field", "finddlm", "-d", ",", "-n", "1", "--text", "café,bar"}, "", "6\n"},
        {{"field", "tell", "-u", "-d", ",", "-p", "5"}, "café,bar\nab,cd\n", "-1\n2\n"},
        // lines that are not UTF-8: unchanged, named, status 1, the other lines answered
        {{"text", "reverse", "-u"}, "ab\nc\xe9z\nxy\n\xed\xa0\x80\n", "ba\nc\xe9z\nyx\n\xed\xa0\x80\n", 1,
         "standard input: line 2: not valid UTF-8 at byte offset 1; the line is written unchanged"},
        {{"text", "reverse", "-u"}, "ab\nc\xe9z\nxy\n\xed\xa0\x80\n", "ba\nc\xe9z\nyx\n\xed\xa0\x80\n", 1,
         "standard input: line 4: not valid UTF-8 at byte offset 0"},
        {{"field", "tell", "-u", "-d", ",", "-p", "1"}, "a\xc3\n", "a\xc3\n", 1, "line 1: not valid UTF-8 at byte offset 1"},
        {{"text", "proper", "-u", "--text", "x\xffy"}, "", "x\xffy\n", 1, "--text: not valid UTF-8 at byte offset 1"},
        // arguments are checked before any line is read
        {{"text", "translate", "-u", "é", "ab", "--text", "x"}, "", "", 2,
         "FROM has 1 characters and TO 2: translate pairs each character of FROM with one of TO"},
        {{"text", "translate", "é", "ab", "--text", "xé"}, "", "xab\n"},  // two bytes each: fine as bytes
        {{"text", "stripout", "-u", "-e", "\\xe9", "--text", "x"}, "", "", 2, "SET is not valid UTF-8 at byte offset 0"},
        {{"text", "reverse", "-u", "--csv", "-n", "2"}, "1,éa\n2,\"b,é\"\n3,\xe9\n", "1,aé\n2,\"é,b\"\n3,\xe9\n", 1,
         "standard input: record 3: field 2 is not valid UTF-8 at byte offset 0; the record is written unchanged"},
        {{"text", "reverse", "-u", "--header", "-d", ",", "-n", "nom"}, "id,nom\n1,éa\n2,\xe9\n", "id,nom\n1,aé\n2,\xe9\n",
         1, "standard input: line 3: not valid UTF-8 at byte offset 2"},
        // a field of characters wider than a string holds is reported as any result too long
        {{"text", "ljust", "-u", "-w", "20000", "-f", "😀", "--text", "x"}, "", "\n", 1, "longer than 65535 bytes"},
    };
    check(cases);
}

// Lines that are not UTF-8 are named in order, with their numbers in the whole input,
// when the engine splits the input over threads.
TEST_F(Golden, Utf8LinesAreNamedInOrderOverThreads) {
    std::string input, expected;
    std::vector<std::size_t> bad;
    for (std::size_t i = 1; i <= 300000; ++i) {
        // Four lines out of 300000 are broken, numbers 70001, 140002, 210003 and 280004, far
        // enough apart to fall into different stretches of the input.
        bool broken = i % 70001 == 0;
        std::string line = broken ? "x\xe9y" : "a\xc3\xa9" + std::to_string(i);
        input += line + "\n";
        std::string reversed = line;
        // A good line is the letter a, the two bytes of é, then digits. The reverse iterators stop
        // 3 bytes short of the front, which gives the digits backwards, and the é is then added
        // whole with a after it. The literal is split because a is a hex digit and would be taken
        // into the escape.
        if (!broken) reversed = std::string(line.rbegin(), line.rend() - 3) + "\xc3\xa9" "a";
        expected += reversed + "\n";
        if (broken) bad.push_back(i);
    }
    write(path("in.txt"), input);
    Outcome r = run({"text", "reverse", "-u", "--threads", "4", path("in.txt")});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.out == expected);
    std::size_t at = 0;
    // Each search starts where the previous message was found, so the messages must appear in the
    // order of the lines as well as be present.
    for (std::size_t line : bad) {
        std::size_t found = r.err.find(": line " + std::to_string(line) + ": not valid UTF-8 at byte offset 1", at);
        ASSERT_NE(found, std::string::npos) << line << "\n" << r.err;
        at = found;
    }
}

// --encoding: string items in a code page, shown and taken as UTF-8, in single records,
// --rows and --jsonl; what the code page cannot convert names its line or record and item.
TEST_F(Golden, RecordCodePages) {
    // Item 1 is the number 7 in two bytes, and the second 07 00 is the string's length in the code
    // page: café €5 takes 7 bytes here against 10 in UTF-8. The final 5 stands in its own literal
    // because it would otherwise be read as part of the hex escape before it.
    const std::string cp1252 = "\x07\x00\x07\x00" "caf\xe9 \x80" "5"s;
    // Conversion faults are located twice, by record and by offset within the item. In the
    // two-record stream the first record takes its 2-byte length and 6 bytes, so the second is
    // named at byte 8, and the record before the fault is still written. An unknown code page is
    // refused before anything is written.
    const Case cases[] = {
        {{"record", "pack", "-t", "%$", "--encoding", "CP1252", "7", "café €5", "--force"}, "", cp1252},
        {{"record", "unpack", "-t", "%$", "--encoding", "CP1252"}, cp1252, "7\ncafé €5\n"},
        {{"record", "unpack", "-t", "%$", "--encoding", "CP1252", "--json"}, cp1252,
         "[\n  {\n    \"item\": 1,\n    \"type\": \"%\",\n    \"value\": 7\n  },\n  {\n    \"item\": 2,\n"
         "    \"type\": \"$\",\n    \"value\": \"café €5\"\n  }\n]\n"},
        {{"record", "pack", "-t", "%$", "--jsonl", "--encoding", "ISO-8859-1", "--force"}, "[1,\"naïve\"]\n",
         "\x09\x00\x01\x00\x05\x00na\xefve"s},
        {{"record", "unpack", "-t", "%$", "--rows", "--encoding", "ISO-8859-1"}, "\x09\x00\x01\x00\x05\x00na\xefve"s,
         "1\tnaïve\n"},
        {{"record", "unpack", "-t", "%$", "--jsonl", "--encoding", "cp437"}, "\x06\x00\x01\x00\x02\x00\xab\xa4"s,
         "[1,\"½ñ\"]\n"},
        {{"record", "pack", "-t", "%$", "--rows", "--encoding", "ISO-8859-1", "--force"}, "1\tok\n2\tx€\n",
         "\x06\x00\x01\x00\x02\x00ok"s, 2, "line 2: item 2: a character that ISO-8859-1 cannot hold at byte offset 1"},
        {{"record", "unpack", "-t", "%$", "--rows", "--encoding", "CP1252"},
         "\x06\x00\x01\x00\x02\x00ok\x05\x00\x02\x00\x01\x00\x81"s, "1\tok\n", 1,
         "record 2 at byte 8: item 2: a byte that CP1252 holds no character for at byte offset 0"},
        {{"record", "unpack", "-t", "%$", "--encoding", "NO-SUCH"}, cp1252, "", 2, "no code page named 'NO-SUCH'"},
    };
    check(cases);
}

TEST_F(Golden, FieldLists) {
    // Each list is tried on the same four lines: five fields, a single field, three empty fields,
    // and a line whose first field holds colons. The four results of a case can thus be compared
    // column by column.
    const std::string rows = "a,b,c,d,e\nx\n,,\na::b,c\n";
    // Ranges are clipped to the line, single fields are not. On x, L2 alone names no field and
    // gives an empty line, while L2-L is cut back to field 1 and gives x. On a::b,c the range 2-L2
    // runs from 2 to 1 and is empty. A field named twice, as by 1 and L on a one-field line, is
    // written once.
    const Case cases[] = {
        {{"field", "get", "-d", ",", "-n", "1,3"}, rows, "a,c\nx\n,\na::b\n"},
        {{"field", "get", "-d", ",", "-n", "3,1"}, rows, "a,c\nx\n,\na::b\n"},  // in the line's order
        {{"field", "get", "-d", ",", "-n", "2-4"}, rows, "b,c,d\n\n,\nc\n"},
        {{"field", "get", "-d", ",", "-n", "3-"}, rows, "c,d,e\n\n\n\n"},
        {{"field", "get", "-d", ",", "-n", "-2"}, rows, "a,b\nx\n,\na::b,c\n"},
        {{"field", "get", "-d", ",", "-n", "1-2,2-3,5"}, rows, "a,b,c,e\nx\n,,\na::b,c\n"},  // no repeats
        {{"field", "get", "-d", ",", "-n", "L"}, rows, "e\nx\n\nc\n"},
        {{"field", "get", "-d", ",", "-n", "L2"}, rows, "d\n\n\na::b\n"},
        {{"field", "get", "-d", ",", "-n", "L2-L"}, rows, "d,e\nx\n,\na::b,c\n"},
        {{"field", "get", "-d", ",", "-n", "2-L2"}, rows, "b,c,d\n\n\n\n"},
        {{"field", "get", "-d", ",", "-n", "1,L"}, rows, "a,e\nx\n,\na::b,c\n"},  // field 1 is the last of "x"
        {{"field", "get", "-d", ",", "-n", "L9-2"}, rows, "a,b\nx\n,\na::b,c\n"},  // clipped to the line
        {{"field", "get", "-d", ",", "-n", "6"}, rows, "\n\n\n\n"},
        {{"field", "get", "-d", ",", "-n", "1,3", "--output-delimiter", " | "}, rows, "a | c\nx\n | \na::b\n"},
        {{"field", "get", "-d", ",", "-n", "2-", "--output-delimiter", ""}, rows, "bcde\n\n\nc\n"},
        {{"field", "get", "-d", "::", "-n", "1,2", "--output-delimiter", "\t"}, "a::b::c\na:::b\n", "a\tb\na\t:b\n"},
        {{"field", "get", "-d", "", "-n", "1-3"}, "abc\n", "\n"},  // an empty delimiter: every field is empty
        {{"field", "get", "-e", "-d", "\\0", "-n", "L"}, "a\0b\0c\n"s, "c\n"},
        {{"field", "get", "-d", ",", "-n", "2"}, "a,b\r\nc,d", "b\r\nd\n"},
        {{"field", "get", "-d", ",", "-f", "1,L"}, rows, "a,e\nx\n,\na::b,c\n"},  // -f as cut writes it
        {{"field", "get", "-d", ",", "--fields", "2"}, "a,b\n", "b\n"},
    };
    check(cases);
    // These lists are wrong whatever the input holds, so they are refused with status 2 and no
    // output. L-L3 can be judged without a line too, since the last field comes after the third
    // from the end.
    const Case refused[] = {
        {{"field", "get", "-n", "0", "--text", "a"}, "", "", 2, "bad field list '0' for -n: fields are numbered from 1"},
        {{"field", "get", "-n", "4-2", "--text", "a"}, "", "", 2, "the range '4-2' decreases"},
        {{"field", "get", "-n", "L-L3", "--text", "a"}, "", "", 2, "the range 'L-L3' decreases"},
        {{"field", "get", "-n", "1,", "--text", "a"}, "", "", 2, "it ends with a comma"},
        {{"field", "get", "-n", "1,,2", "--text", "a"}, "", "", 2, "bad field list '1,,2' for -n"},
        {{"field", "get", "-n", "x", "--text", "a"}, "", "", 2, "write fields as 3, 1,3, 2-4, 3-, -2, L"},
        {{"field", "get", "-n", "-", "--text", "a"}, "", "", 2, "bad field list '-' for -n"},
        {{"field", "get", "-n", "65537", "--text", "a"}, "", "", 2, "a line holds at most 65536 fields"},
    };
    check(refused);
}

// Every text command changes only the fields -n names with -d, and keeps the rest.
TEST_F(Golden, TextOnColumns) {
    const Case cases[] = {
        {{"text", "proper", "-d", ",", "-n", "2", "--text", "x,hELLO wORLD,abc"}, "", "x,Hello World,abc\n"},
        {{"text", "reverse", "-d", ",", "-n", "1,L"}, "ab,cd,ef\nxy\n,,\n", "ba,cd,fe\nyx\n,,\n"},
        {{"text", "trim", "-d", ";", "-n", "2-"}, " a ;  b  c ; d\n", " a ;b c;d\n"},
        {{"text", "rjust", "-w", "3", "-f", "0", "-d", ",", "-n", "2"}, "a,7,b\na\n", "a,007,b\na\n"},
        {{"text", "ljust", "-w", "2", "-d", "::", "-n", "1"}, "abc::d\n", "ab::d\n"},
        {{"text", "stripout", "-", "-d", ",", "-n", "L"}, "5-5,5-5\n", "5-5,55\n"},
        {{"text", "leaveonly", "0123456789", "-d", ",", "-n", "1"}, "a1b2,c3\n", "12,c3\n"},
        {{"text", "translate", "ab", "ba", "-d", ",", "-n", "2,3"}, "ab,ab,ab,ab\n", "ab,ba,ba,ab\n"},
        {{"text", "translate", ",", ";", "-d", ",", "-n", "1"}, "a,b\n", "a,b\n"},  // a field holds no delimiter
        {{"text", "proper", "-d", ",", "-n", "5"}, "ab,cd\n", "ab,cd\n"},          // no such field: unchanged
        {{"text", "reverse", "-d", "", "-n", "1"}, "abc\n", "cba\n"},             // an empty delimiter: one field
        {{"text", "reverse", "-d", "", "-n", "2"}, "abc\n", "abc\n"},
        {{"text", "proper", "-n", "2"}, "ab\tcd\n", "ab\tCd\n"},                 // a tab by default
        {{"text", "proper", "-d", ",", "--text", "a"}, "", "", 2, "-d DELIM needs -n LIST"},
    };
    check(cases);
}

// Operands are files, each read to its end (a last line without '\n' is a line); "-" and
// no operand are standard input. An unreadable file is named and the others are read.
TEST_F(Golden, FilesAndStandardInput) {
    // The last line has no line end, yet it must be answered as a line and must not run together
    // with the first line of the next file.
    write(path("one"), "a,b\nc,d");
    write(path("two"), "e,f\n");
    // An unusable operand makes the final status 2 but does not hold back the output of the
    // others, so these cases expect both. The packed record of e,f is 6 bytes, two strings of one
    // letter each after its 2-byte length, and that 6 is the stream's own length word.
    const Case cases[] = {
        {{"field", "get", "-d", ",", "-n", "2", path("one")}, "", "b\nd\n"},
        {{"field", "get", "-d", ",", "-n", "2", path("one"), "-", path("two")}, "x,y\n", "b\nd\ny\nf\n"},
        {{"field", "get", "-d", ",", "-n", "2", "-"}, "x,y\n", "y\n"},
        {{"field", "put", "-d", ",", "-n", "1", "Z", path("two")}, "", "Z,f\n"},
        {{"field", "find", "-d", ",", "f", path("two")}, "", "2\n"},
        {{"text", "translate", "abc", "xyz", path("one")}, "", "x,y\nz,d\n"},
        {{"text", "stripout", ",", path("two"), path("one")}, "", "ef\nab\ncd\n"},
        {{"text", "reverse", path("none"), path("two")}, "", "f,e\n", 2, "cannot read " + path("none") + ": No such file"},
        // a directory is named and skipped like a missing file, on every path of the engine
        {{"field", "get", "-d", ",", "-n", "2", dir_, path("two")}, "", "f\n", 2, "cannot read " + dir_ + ": Is a directory"},
        {{"field", "get", "-d", ",", "-n", "2", "--threads", "2", dir_, path("one")}, "", "b\nd\n", 2, ": Is a directory"},
        {{"text", "translate", "ef", "EF", dir_, path("two")}, "", "E,F\n", 2, ": Is a directory"},
        {{"field", "count", "-d", ",", path("one"), dir_, path("none"), path("two")}, "", "2\n2\n2\n", 2, ": Is a directory"},
        {{"record", "pack", "-t", "$$", "--rows", "-d", ",", "--force", dir_, path("two")}, "", "\x06\0\x01\0e\x01\0f"s, 2,
         "cannot read " + dir_ + ": Is a directory"},
        {{"record", "pack", "-t", "$$", "--rows", "-d", ",", "--force", path("none"), path("two")}, "", "\x06\0\x01\0e\x01\0f"s, 2,
         "cannot read " + path("none") + ": No such file"},
        {{"field", "count", "-d", ",", "--text", "a,b", path("one")}, "", "", 2, "give --text or files, not both"},
    };
    check(cases);
}

// What the exports leave silent, the tool says: unequal translate sets before any line is
// read, and a result over 65535 bytes with the line it came from, the run going on to its
// end and exiting 1.
TEST_F(Golden, SilentFailuresAreReported) {
    Outcome sets = run({"text", "translate", "abc", "xy"}, "abc\n");
    EXPECT_EQ(sets.out, "");
    EXPECT_EQ(sets.status, 2);
    EXPECT_EQ(sets.err, "tallow: FROM has 3 bytes and TO 2: translate pairs each byte of FROM with one of TO\n");

    const std::string wide(40000, 'w');
    Outcome put = run({"field", "put", "-d", ",", "-n", "2", wide}, "a,b\n" + wide + "\nc\n");
    EXPECT_EQ(put.out, "a," + wide + "\n\nc," + wide + "\n");
    EXPECT_EQ(put.status, 1);
    EXPECT_EQ(put.err, "tallow: standard input: line 2: the result is longer than 65535 bytes, more than a host "
                       "string holds; an empty line is written for it\n");

    // Here the delimiters make the result too long: reaching field 30000 of an empty text takes
    // close to 30000 copies of a three-byte delimiter, about 90000 bytes.
    Outcome fill = run({"field", "insert", "-d", "abc", "-n", "30000", "X", "--text", ""});
    EXPECT_EQ(fill.out, "\n");
    EXPECT_EQ(fill.status, 1);
    EXPECT_NE(fill.err.find("the result for --text is longer than 65535 bytes"), std::string::npos) << fill.err;

    // Each of 40000 commas becomes two bytes, 80000 in all, so the first line fails. The second
    // line shows that the run went on.
    Outcome replace = run({"field", "replace", "-d", ",", "-r", "::"}, std::string(40000, ',') + "\n,\n");
    EXPECT_EQ(replace.out, "\n::\n");
    EXPECT_EQ(replace.status, 1);
    EXPECT_NE(replace.err.find("standard input: line 1: the result is longer"), std::string::npos) << replace.err;

    // counts the exports' 16-bit results would wrap are given in full
    Outcome count = run({"field", "count", "-d", ","}, std::string(65535, ',') + "\n");
    // A line of 65535 commas is as long as a line may be and holds 65536 fields, one more than 16
    // bits can count.
    EXPECT_EQ(count.out, "65536\n");
}

// Every message is the tool's own, naming the command and where its help is.
TEST_F(Golden, ParserMessagesAreTheToolsOwn) {
    const Case cases[] = {
        {{"field", "get", "-n"}, "", "", 2, "tallow: field get: -n LIST needs a value (see tallow field get --help)"},
        {{"field", "get", "-n", "1", "--bogus"}, "", "", 2, "tallow: field get does not take --bogus"},
        {{"text", "translate", "abc"}, "", "", 2, "tallow: text translate needs TO"},
        {{"field", "put", "-d", ",", "-n", "1"}, "", "", 2, "tallow: field put needs VALUE"},
        {{"field", "get", "-n", "1", "--threads", "0", "--text", "a"}, "", "", 2, "bad number '0' for --threads"},
    };
    check(cases);
    for (const std::vector<std::string> &args : {std::vector<std::string>{}, {"field"}, {"text", "x"}, {"field", "get", "-n", "1", "-n", "2"}}) {
        Outcome r = run(args);
        // Searching backwards from position 0 can match only at the start, so this tests that the
        // message begins with the tool's name.
        EXPECT_EQ(r.err.rfind("tallow: ", 0), 0u) << shown(args) << r.err;
        // These are phrases of the command-line parser's own messages. Finding one in standard
        // error means that an error reached the user without being reworded.
        for (const char *parser : {"A subcommand", "is required", "At Most", "Run with --help", "not expected"})
            EXPECT_EQ(r.err.find(parser), std::string::npos) << shown(args) << r.err;
    }
}

// Several threads give the very bytes that one thread gives.
TEST_F(Golden, ThreadsKeepTheOrder) {
    std::string rows;
    // Row lengths vary with the digits of the counter, so parts cut at even distances do not fall
    // on line starts by themselves.
    for (int i = 0; i < 200000; ++i) rows += std::to_string(i) + ",row " + std::to_string(i % 97) + ",x\n";
    write(path("rows"), rows);
    Outcome one = run({"field", "get", "-d", ",", "-n", "2,1", "--threads", "1", path("rows")});
    Outcome four = run({"field", "get", "-d", ",", "-n", "2,1", "--threads", "4", path("rows")});
    ASSERT_EQ(one.status, 0);
    EXPECT_EQ(four.status, 0);
    // A plain truth test avoids printing both outputs, which are megabytes long, when they differ.
    EXPECT_TRUE(one.out == four.out);
    // The one-thread output is checked against a known beginning, since two runs that are wrong in
    // the same way would also agree. Twenty bytes cover two lines of eight and four bytes of the
    // third.
    EXPECT_EQ(one.out.substr(0, 20), "0,row 0\n1,row 1\n2,ro");
}

TEST_F(Golden, LongLineStopsTheRunAfterEarlierResults) {
    // Exactly the longest line allowed, given once with a line end and once without, so that both
    // ways of ending a line are tried at the limit.
    std::string longest(65535, 'x');
    Outcome fits = run({"field", "count", "-d", ","}, longest + "\n" + longest);
    EXPECT_EQ(fits.out, "1\n1\n");
    EXPECT_EQ(fits.status, 0);

    // One byte more stops the run at that line: the two earlier results are out, and e,f is not
    // answered. This differs from a result that is too long, which costs only its own line.
    Outcome r = run({"field", "get", "-d", ",", "-n", "2"}, "a,b\nc,d\n" + std::string(65536, 'y') + "\ne,f\n");
    EXPECT_EQ(r.out, "b\nd\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("line 3 is longer than 65535 bytes"), std::string::npos) << r.err;

    // Here the overlong line is also the last and has no line end, so the limit has to be noticed
    // without finding one.
    Outcome unended = run({"field", "count", "-d", ","}, "a\n" + std::string(70000, ','));
    EXPECT_EQ(unended.out, "1\n");
    EXPECT_EQ(unended.status, 2);
    EXPECT_NE(unended.err.find("line 2 is longer"), std::string::npos) << unended.err;

    // The limit holds for --text as well, which is refused as an argument rather than as a
    // numbered line.
    Outcome argument = run({"field", "count", "-d", ",", "--text", std::string(65536, 'z')});
    EXPECT_EQ(argument.status, 2);
    EXPECT_NE(argument.err.find("at most 65535"), std::string::npos) << argument.err;
}

// Wrong usage gives status 2, writes nothing to standard output and names the part that was wrong.
// Control bytes are escaped in messages, so an argument such as ESC [2J cannot act on the terminal
// that shows it. Long values are cut: of 300 letters the message keeps the opening quote and 79 of
// them, then three dots.
TEST_F(Golden, UsageErrors) {
    const Case cases[] = {
        {{}, "", "", 2, "tallow: a command is needed: field, text, record"},
        {{"fields"}, "", "", 2, "tallow: "},
        {{"fields"}, "", "", 2, "tallow: unknown command 'fields' (see tallow --help)"},
        {{"field", "gett", "-n", "1", "a"}, "", "", 2, "tallow: unknown command 'field gett' (see tallow field --help)"},
        {{"record"}, "", "", 2, "tallow: record needs a command: "},
        {{"field", "get", "-d", ",", "a,b"}, "", "", 2, "tallow: field get needs -n LIST (see tallow field get --help)"},
        {{"field", "put", "-d", ",", "-n", "70000", "X", "--text", "a"}, "", "", 2, "bad number '70000' for -n: out of range"},
        {{"field", "finddlm", "-d", ",", "-n", "2x", "--text", "a"}, "", "", 2, "bad number '2x' for -n"},
        {{"field", "tell", "-d", ",", "-p", "3000000000", "--text", "a"}, "", "", 2, "bad number '3000000000' for -p"},
        {{"field", "get", "-d", ",", "-n", "1", "--text", "a", "b"}, "", "", 2, "tallow: field get: give --text or files, not both"},
        {{"call", "NO_SUCH", "x"}, "", "", 2, "NO_SUCH is not an export"},
        {{"call", "DS_GETFIELD", "a,b"}, "", "", 2, "DS_GETFIELD takes 3 arguments (source delimiter field_no), 1 given"},
        {{"call", "DS_FINDDLM", "a", ",", "x"}, "", "", 2, "bad number 'x' for argument 3 (occurrence_no)"},
        {{"call"}, "", "", 2, "call needs the name of an export"},
        {{"record", "pack", "-t", "%", "7", "-o", ""}, "", "", 2, "-o: an empty file name; give a file, or - for standard output"},
        // a control byte in a message is shown escaped; a value is quoted short; ranges are the option's own
        {{"field", "get", "-d", ",", "-n", "7\r"}, "a\n", "", 2, "tallow: bad field list '7\\r' for -n"},
        {{"field", "get", "-d", ",", "-n", "\x1b[2J"}, "a\n", "", 2, "tallow: bad field list '\\x1b[2J' for -n"},
        {{"field", "get", "-d", ",", "-n", "1", "--threads", "99999"}, "a\n", "", 2,
         "bad number '99999' for --threads: a whole number from 1 to 256"},
        {{"field", "get", "-d", ",", "-n", "1", "--threads", "0"}, "a\n", "", 2, "a whole number from 1 to 256"},
        {{"record", "pack", "-t", "%$", "--jsonl", "--force"}, "[1, \"\\ud800\"]\n", "", 2,
         "tallow: standard input line 1: not a JSON array of values: a string holds a lone surrogate"},
        {{"record", "pack", "-t", "%%", "--jsonl", "--force"}, "[1, \"" + std::string(300, 'x') + "\"]\n", "", 2,
         "needs a whole number, not \"" + std::string(79, 'x') + "...\n"},
        {{"template", "layout", "--c", "int", "%"}, "", "", 2, "tallow: --c \"int\": a C keyword cannot name a struct"},
        {{"template", "layout", "--c", "_Bool", "%"}, "", "", 2, "a C keyword cannot name a struct"},
        {{"record", "set", "-t", "%", "-n", "1", "7", "--output", ""}, "\0\0"s, "", 2, "-o: an empty file name"},
        {{"field", "get", "-d", ",", "-n", "1", "-o", ""}, "a\n", "", 2, "-o: an empty file name"},
    };
    check(cases);
}

TEST_F(Golden, HelpOnEveryCommandHasAnExample) {
    // The list is kept by hand, so a new command has to be added here before its help is checked.
    // The empty entry is the tool's own help, and the one-word entries are mostly groups.
    const std::vector<std::vector<std::string>> commands = {
        {}, {"field"}, {"text"}, {"record"}, {"template"},
        {"field", "get"}, {"field", "put"}, {"field", "insert"}, {"field", "remove"}, {"field", "count"},
        {"field", "dlms"}, {"field", "finddlm"}, {"field", "tell"}, {"field", "find"}, {"field", "replace"},
        {"text", "trim"}, {"text", "proper"}, {"text", "reverse"}, {"text", "ljust"}, {"text", "rjust"},
        {"text", "cjust"}, {"text", "stripout"}, {"text", "leaveonly"}, {"text", "translate"},
        {"record", "pack"}, {"record", "unpack"}, {"record", "count"}, {"record", "get"}, {"record", "set"},
        {"record", "show"}, {"template", "info"}, {"template", "layout"}, {"exports"}, {"call"},
        {"completion"}, {"completion", "bash"},
    };
    // Taken by value, because --help is added to each command.
    for (std::vector<std::string> args : commands) {
        args.push_back("--help");
        Outcome r = run(args);
        EXPECT_EQ(r.status, 0) << shown(args);
        EXPECT_NE(r.out.find("Example:\n  tallow "), std::string::npos) << shown(args) << "\n" << r.out;
    }
    for (const char *flag : {"--version", "-V"}) {
        Outcome version = run({flag});
        // The version comes from the library header as a literal joined at compile time, so this
        // line needs no edit when the number changes.
        EXPECT_EQ(version.out, "tallow " TALLOW11_VERSION_STRING "\nTALLOW11: Tallow Tools for VB.\n") << flag;
        EXPECT_EQ(version.status, 0) << flag;
    }
}

// The field and text commands write to -o FILE as the record commands do: the file is
// replaced once the whole run has succeeded, and a failed run leaves it as it was.
TEST_F(Golden, StreamOutputFileIsReplacedOnlyBySuccess) {
    write(path("in"), "a,b\nc,d\n");
    write(path("out"), "old");
    Outcome got = run({"field", "get", "-d", ",", "-f", "2", path("in"), "-o", path("out")});
    EXPECT_EQ(got.status, 0) << got.err;
    EXPECT_EQ(got.out, "");
    EXPECT_EQ(read(path("out")), "b\nd\n");

    // the input may be the file being replaced: it is read whole before the rename
    Outcome same = run({"text", "translate", "abcd", "ABCD", path("out"), "-o", path("out")});
    EXPECT_EQ(same.status, 0) << same.err;
    EXPECT_EQ(read(path("out")), "B\nD\n");

    Outcome unreadable = run({"text", "reverse", path("in"), path("none"), "-o", path("out")});
    EXPECT_EQ(unreadable.status, 2);
    EXPECT_NE(unreadable.err.find("cannot read " + path("none")), std::string::npos) << unreadable.err;
    // A value of 65535 bytes with a delimiter and the old line after it passes the limit, so the
    // run ends with 1. That status too must keep the new output from replacing the file.
    Outcome too_long = run({"field", "insert", "-d", ",", "-n", "1", std::string(65535, 'x'), path("in"),
                            "-o", path("out")});
    EXPECT_EQ(too_long.status, 1);
    Outcome no_dir = run({"text", "trim", "--text", "a", "-o", path("no/such/dir")});
    EXPECT_EQ(no_dir.status, 2);
    EXPECT_NE(no_dir.err.find("cannot write " + path("no/such/dir")), std::string::npos) << no_dir.err;
    EXPECT_EQ(read(path("out")), "B\nD\n");

    Outcome names = run({"field", "names", "-d", ",", path("in"), "-o", path("out")});
    EXPECT_EQ(names.status, 0) << names.err;
    EXPECT_EQ(read(path("out")), "1\ta\n2\tb\n");

    Outcome text = run({"text", "trim", "--text", "  a  b ", "-o", path("out")});
    EXPECT_EQ(text.status, 0) << text.err;
    EXPECT_EQ(read(path("out")), "a b\n");
    // in, out and the three files of the standard streams: no new file was left behind
    EXPECT_EQ(std::system(("test $(ls -A '" + dir_ + "' | wc -l) -eq 5").c_str()), 0) << "a new file was left behind";
}

TEST_F(Golden, ExportsListsTheWholeTable) {
    Outcome r = run({"exports"});
    ASSERT_EQ(r.status, 0);
    std::istringstream lines(r.out);
    std::string line;
    // The heading has to be read off first, so that the loop below starts at the first export.
    std::getline(lines, line);
    EXPECT_EQ(line, "ordinal  export            result  arguments");
    // The printed lines and the table are walked together, so a missing, extra or reordered export
    // shows up at the first place where they part.
    for (const frame::ExportEntry &e : frame::export_table()) {
        ASSERT_TRUE(std::getline(lines, line)) << e.name;
        std::istringstream words(line);
        int ordinal = 0;
        std::string name, result;
        // Reading by words ignores the padding between columns; the exact spacing is pinned by the
        // single full line at the end of the test.
        words >> ordinal >> name >> result;
        EXPECT_EQ(ordinal, e.ordinal);
        EXPECT_EQ(name, e.name);
        EXPECT_EQ(result, frame::result_kind_name(e.result));
    }
    // Nothing may follow the last export. A list with extra lines would pass the loop and fail
    // here.
    EXPECT_FALSE(std::getline(lines, line)) << line;
    Outcome getfield = run({"exports"});
    EXPECT_NE(getfield.out.find("     14  DS_GETFIELD       string  source: string, delimiter: string, field_no: int16 ref\n"),
              std::string::npos)
        << getfield.out;
}

// The name is matched without regard to case. A number argument may be negative, and a field that
// does not exist comes back as an empty line rather than as an error.
TEST_F(Golden, CallReachesExportsByName) {
    const Case cases[] = {
        {{"call", "DS_GETFIELD", "a,b,c", ",", "2"}, "", "b\n"},
        {{"call", "ds_getfield", "a,b,c", ",", "9"}, "", "\n"},
        {{"call", "-e", "DS_COUNTFIELDS", "a\\0b", "\\0"}, "", "2\n"},
        {{"call", "DS_TELLFIELD", "ab,cd", ",", "-1"}, "", "0\n"},
        {{"call", "DS_FINDDLM", "a,b,c", ",", "2"}, "", "4\n"},
        {{"call", "WEP", "-5"}, "", "1\n"},
        {{"call", "___EXPORTEDSTUB"}, "", "0\n"},
    };
    check(cases);
}

TEST_F(Golden, CallPrintsTheArgumentsAnExportReplaced) {
    if (missing({"SS_STOREITEM", "SS_FETCHITEM", "SS_STOREALL", "SS_FETCHALL"})) GTEST_SKIP() << "record items not built yet";
    // The first output line is the export's result, followed by name=value for each argument it
    // replaced. In the first case the new record is two bytes for %, four for & holding 7, and two
    // for an empty string's length. The host record in the FETCHALL case has 7 bytes and the
    // template fills 5, so the last two stay zero. A value whose type does not fit its item is
    // refused before the call.
    const Case cases[] = {
        // SS_STOREITEM builds the empty record and stores the 32-bit 7 as item 2
        {{"call", "SS_STOREITEM", "", "%&$", "2", "&", "&7"}, "", "0\nrecord=\"\\0\\0\\x07\\0\\0\\0\\0\\0\"\n"},
        {{"call", "-e", "SS_FETCHITEM", "\\x07\\0\\x02\\0hi", "%$", "2", "$", "$old"}, "", "0\nvalue=hi\n"},
        {{"call", "-e", "SS_FETCHITEM", "\\x07\\0", "%", "1", "%", "%0"}, "", "0\nvalue=7\n"},
        {{"call", "SS_FETCHITEM", "ab", "%", "1", "&", "%0"}, "", "-2\n"},  // the type code is the export's to check
        {{"call", "SS_FETCHALL", "\x07", "%", "x0000"}, "", "-2\n"},
        {{"call", "-e", "SS_FETCHALL", "\\x07\\0\\x03\\0ABC", "%$*3", "x00000000000000"}, "", "0\nhost_record=x07004142430000\n"},
        {{"call", "SS_STOREALL", "x0900", "%", "r"}, "", "0\nrecord=\"\\t\\0\"\n"},
        {{"call", "SS_STOREITEM", "", "%", "1", "%", "7"}, "", "", 2, "argument 5 (value) must be a type code and a value"},
        {{"call", "SS_STOREALL", "0", "%", "r"}, "", "", 2, "a host record has at least one byte"},
        {{"call", "SS_STOREALL", "2000000000", "%", "r"}, "", "", 2, "argument 1 (host_record): a host record has at most 65536 bytes"},
        {{"call", "SS_STOREALL", "65536", "%", "r"}, "", "0\nrecord=\"\\0\\0\"\n"},
        // a string value for a numeric item would be taken for the address of a variable
        {{"call", "-e", "SS_FETCHITEM", "\\x07\\0", "%", "1", "%", "$x"}, "", "", 2,
         "argument 5 (value): item 1 of the template is % and needs a value such as %7"},
        {{"call", "SS_STOREITEM", "", "&$", "1", "&", "$ab"}, "", "", 2, "item 1 of the template is & and needs"},
        {{"call", "SS_STOREITEM", "", "&$", "2", "&", "$ab"}, "", "0\nrecord=\"\\0\\0\\0\\0\\x02\\0ab\"\n"},
        // a numeric value for a string item would be taken for a handle, and a value of
        // another width than its item's would be read or written past or short of its end
        {{"call", "SS_STOREITEM", "", "$", "1", "$", "%5"}, "", "", 2,
         "tallow: argument 5 (value): item 1 of the template is $ and needs a value such as $text, not %5"},
        {{"call", "-e", "SS_FETCHITEM", "\\x01\\0a", "$", "1", "$", "%5"}, "", "", 2, "item 1 of the template is $"},
        {{"call", "-e", "SS_FETCHITEM", "\\x07\\0", "%", "1", "%", "#2.5"}, "", "", 2,
         "item 1 of the template is % and needs a value such as %7, not #2.5"},
        {{"call", "SS_STOREITEM", "", "#", "1", "#", "!1.5"}, "", "", 2, "item 1 of the template is # and needs"},
        {{"call", "SS_STOREITEM", "", "$*4", "1", "$", "$abcdef"}, "", "0\nrecord=\"\\x06\\0abcdef\"\n"},
        {{"call", "SS_STOREITEM", "", "%", "2", "%", "$x"}, "", "0\nrecord=\"\\0\\0\"\n"},  // no item 2: nothing taken
        // a replaced string is shown as it is only when it is printable text
        {{"call", "-e", "SS_STOREITEM", "\\x02\\0ab", "$", "1", "$", "$xy"}, "", "0\nrecord=\"\\x02\\0xy\"\n"},
        {{"call", "-e", "SS_FETCHITEM", "\\x03\\0a\\tb", "$", "1", "$", "$"}, "", "0\nvalue=\"a\\tb\"\n"},
        {{"call", "-e", "SS_FETCHITEM", "\\x03\\0\"a\"", "$", "1", "$", "$"}, "", "0\nvalue=\"\\\"a\\\"\"\n"},
        {{"call", "-e", "SS_FETCHITEM", "\\x04\\0a b~", "$", "1", "$", "$"}, "", "0\nvalue=a b~\n"},
    };
    check(cases);
}

// A repeat makes separate pieces and an array makes one piece of several items, so R3A2% is 3
// pieces of 2 items, and the & after it makes 7 items in 4 pieces. The size column counts the
// items of a piece, not bytes. On a fault the message gives the position from 1 and the offset
// from 0, so the third character is at offset 2.
TEST_F(Golden, TemplateInfo) {
    if (missing({"SS_ITEMCOUNT", "SS_PIECECOUNT", "SS_ITEMTYPE", "SS_PIECEITEMNO", "SS_PIECESIZE"}))
        GTEST_SKIP() << "template queries not built yet";
    const Case cases[] = {
        {{"template", "info", "R3A2%&"}, "",
         "template  \"R3A2%&\"\nitems     7\npieces    4\n\n"
         " item  type      piece  first   size\n"
         "    1  %             1      1      2\n"
         "    2  %             1      1      2\n"
         "    3  %             2      3      2\n"
         "    4  %             2      3      2\n"
         "    5  %             3      5      2\n"
         "    6  %             3      5      2\n"
         "    7  &             4      7      1\n"},
        {{"template", "info", "%$*12A3$"}, "",
         "template  \"%$*12A3$\"\nitems     5\npieces    3\n\n"
         " item  type      piece  first   size\n"
         "    1  %             1      1      1\n"
         "    2  $*12          2      2      1\n"
         "    3  $             3      3      3\n"
         "    4  $             3      3      3\n"
         "    5  $             3      3      3\n"},
        {{"template", "info", ""}, "", "template  \"\"\nitems     0\npieces    0\n"},
        // a template that stops early: the answers for the items before the stop, a warning, exit 1
        {{"template", "info", "R%Z"}, "",
         "template  \"R%Z\"\nitems     1\npieces    1\n\n item  type      piece  first   size\n"
         "    1  %             1      1      1\n",
         1, "tallow: warning: the template stops at position 3 (byte offset 2): bad character \"Z\"; the items before it are shown"},
        {{"template", "info", "R2 %"}, "", "template  \"R2 %\"\nitems     0\npieces    0\n", 1,
         "position 3 (byte offset 2): a separator while a repeat or array number is pending"},
    };
    check(cases);
}

// A record of every type: %, &, !, #, @, a fixed field of 4, a string, and one slot of
// two strings.
const std::string kTemplate = "%&!#@$*4$A2$";
// One value per item, in the template's order, so the two must be changed together. They sit at
// the edges: the lowest 16-bit number, the highest 32-bit one, the lowest currency amount, a text
// shorter than its fixed field, one with a tab and an empty one.
const std::vector<std::string> kValues = {"-32768", "2147483647", "1.5",        "-2.25",
                                          "-922337203685477.5808", "ab", "x\ty", "", "z"};

// One record goes through pack, show, unpack, set and get, with the file carrying it from step to
// step. The order matters: the outputs expected after the two set runs depend on both changes.
TEST_F(Golden, RecordRoundTrip) {
    if (missing({"SS_STOREALL", "SS_FETCHALL", "SS_STOREITEM", "SS_FETCHITEM"})) GTEST_SKIP() << "record functions not built yet";
    std::vector<std::string> pack = {"record", "pack", "-t", kTemplate, "-o", path("rec")};
    pack.insert(pack.end(), kValues.begin(), kValues.end());
    Outcome packed = run(pack);
    ASSERT_EQ(packed.status, 0) << packed.err;
    EXPECT_EQ(packed.out, "");
    // The items start at 0, 2, 6, 10, 18, 26, 30, 35 and 37, for 40 bytes in all. Numbers are
    // stored low byte first, so -32768 is 00 80, and the currency amount is scaled by 10000, which
    // makes the lowest one 80 in the last byte with zeros before it. Strings follow a 16-bit
    // length. The literal is split before ab, whose letters are hex digits.
    const std::string record = "\x00\x80\xff\xff\xff\x7f\x00\x00\xc0\x3f\x00\x00\x00\x00\x00\x00\x02\xc0"
                               "\x00\x00\x00\x00\x00\x00\x00\x80\x02\x00" "ab\x03\x00x\ty\x00\x00\x01\x00z"s;
    EXPECT_EQ(read(path("rec")), record);

    Outcome stdout_pack = run({"record", "pack", "-t", "%$*5$", "7", "AB", ""});
    // The text of a fixed field is stored with its real length, 2 here, and not filled up to 5.
    EXPECT_EQ(stdout_pack.out, "\x07\0\x02\0AB\0\0"s);

    Outcome show = run({"record", "show", "-t", kTemplate, path("rec")});
    EXPECT_EQ(show.status, 0) << show.err;
    EXPECT_EQ(show.out,
              "record string: 40 bytes; template \"%&!#@$*4$A2$\": 9 items\n\n"
              "offset  bytes                    item  type   value\n"
              "     0  00 80                       1  %      -32768\n"
              "     2  ff ff ff 7f                 2  &      2147483647\n"
              "     6  00 00 c0 3f                 3  !      1.5\n"
              "    10  00 00 00 00 00 00 02 c0     4  #      -2.25\n"
              "    18  00 00 00 00 00 00 00 80     5  @      -922337203685477.5808\n"
              "    26  02 00 61 62                 6  $*4    \"ab\" (2 bytes)\n"
              "    30  03 00 78 09 79              7  $      \"x\\ty\" (3 bytes)\n"
              "    35  00 00                       8  $      \"\" (0 bytes)\n"
              "    37  01 00 7a                    9  $      \"z\" (1 byte)\n");

    Outcome unpack = run({"record", "unpack", "-t", kTemplate, path("rec")});
    EXPECT_EQ(unpack.status, 0) << unpack.err;
    // Unpacking fills the fixed field of 4 with spaces, while get further down returns the same
    // item as the two letters stored.
    EXPECT_EQ(unpack.out, "-32768\n2147483647\n1.5\n-2.25\n-922337203685477.5808\nab  \nx\ty\n\nz\n");

    // The record is read from the file that -o then replaces, so this also shows that input and
    // output may be one file.
    Outcome set = run({"record", "set", "-t", kTemplate, "-n", "5", "12.34", path("rec"), "-o", path("rec")});
    ASSERT_EQ(set.status, 0) << set.err;
    // The file's content is read into a string before the tool starts, so replacing the file
    // during the run does not disturb the input.
    Outcome longer = run({"record", "set", "-t", kTemplate, "-n", "7", "a longer text", "-o", path("rec")}, read(path("rec")));
    ASSERT_EQ(longer.status, 0) << longer.err;
    EXPECT_EQ(run({"record", "get", "-t", kTemplate, "-n", "5", path("rec")}).out, "12.34\n");
    EXPECT_EQ(run({"record", "get", "-t", kTemplate, "-n", "7"}, read(path("rec"))).out, "a longer text\n");
    EXPECT_EQ(run({"record", "get", "-t", kTemplate, "-n", "6", path("rec")}).out, "ab\n");
    // Item 7 grew from 3 to 13 bytes, so the items behind it had to move. The empty string and z
    // at the end show that they arrived whole.
    EXPECT_EQ(run({"record", "unpack", "-t", kTemplate, path("rec")}).out,
              "-32768\n2147483647\n1.5\n-2.25\n12.34\nab  \na longer text\n\nz\n");

    // starting from an empty record string, SS_STOREITEM builds the template's empty record
    Outcome fresh = run({"record", "set", "-t", "%&$", "-n", "2", "7"});
    EXPECT_EQ(fresh.status, 0) << fresh.err;
    // Two zero bytes for the % item, the 7 in four bytes, and a zero length for the string.
    EXPECT_EQ(fresh.out, "\0\0\x07\0\0\0\0\0"s);
}

// Ranges are checked before the export is called, with the item named. Currency allows four
// decimals: 0.1 is stored as 1000, which is e8 03 low byte first, and the highest amount ends in
// .5807 where the lowest ends in .5808. The two dashes let a negative number follow without being
// taken for an option. R300A300% multiplies to 90000 items, more than the 65535 allowed.
TEST_F(Golden, RecordValuesAreCheckedByType) {
    if (missing({"SS_STOREALL", "SS_STOREITEM"})) GTEST_SKIP() << "record functions not built yet";
    const Case cases[] = {
        {{"record", "pack", "-t", "%", "--", "-32768"}, "", "\x00\x80"s},
        {{"record", "pack", "-t", "%", "32768"}, "", "", 2, "bad number '32768' for item 1: out of range"},
        {{"record", "pack", "-t", "&", "2147483648"}, "", "", 2, "for item 1: out of range"},
        {{"record", "pack", "-t", "!", "1e39"}, "", "", 2, "out of range for a single real"},
        {{"record", "pack", "-t", "#", "1.5x"}, "", "", 2, "bad number '1.5x' for item 1"},
        {{"record", "pack", "-t", "@", "922337203685477.5807"}, "", "\xff\xff\xff\xff\xff\xff\xff\x7f"s},
        {{"record", "pack", "-t", "@", "922337203685477.5808"}, "", "", 2, "out of range"},
        {{"record", "pack", "-t", "@", "1.23456"}, "", "", 2, "at most four decimal places"},
        {{"record", "pack", "-t", "@", "0.1"}, "", "\xe8\x03\0\0\0\0\0\0"s},
        {{"record", "pack", "-t", "$*2", "abc"}, "", "", 2, "item 1 ($*2) holds at most 2 bytes; the value has 3"},
        {{"record", "pack", "-t", "$*2", "a"}, "", "\x01\0a"s},
        {{"record", "pack", "-t", "%%", "1"}, "", "", 2, "the template lays out 2 values; 1 given"},
        {{"record", "pack", "-t", "R300A300%"}, "", "", 2, "describes 90000 items; at most 65535"},
        {{"record", "pack", "-e", "-t", "$", "a\\0b"}, "", "\x03\0a\0b"s},
        {{"record", "pack", "-t", "X12"}, "", ""},
        {{"record", "set", "-t", "%&", "-n", "3", "1"}, "", "", 2, "the template has no item 3"},
        {{"record", "set", "-t", "%Q%", "-n", "2", "1"}, "", "", 2, "it stops at bad character 'Q' at position 2"},
        {{"record", "set", "-t", "%", "-n", "0", "1"}, "", "", 2, "items are numbered from 1"},
        {{"record", "set", "-t", "&", "-n", "1", "x"}, "", "", 2, "bad number 'x' for VALUE"},
        {{"record", "get", "-t", std::string(65536, '%'), "-n", "1"}, "", "", 2,
         "tallow: -t: a template of 65536 bytes; a template holds at most 65535"},
        {{"template", "layout", std::string(65536, '%')}, "", "", 2, "tallow: TEMPLATE: a template of 65536 bytes"},
        // a template with a fault cannot draw a record
        {{"record", "show", "-t", "%Q%"}, "\x07\0\x08\0"s, "", 2, "tallow: the template has bad character 'Q' at position 2"},
        {{"record", "show", "-t", "R2 %"}, "\x07\0"s, "", 2,
         "the template has a separator while a repeat or array number is pending at position 3"},
    };
    check(cases);
}

// Here the request is well formed and the record or template is not, so the export's own code is
// reported and the status is 1. A string length of 5 with one byte left gives 504; half a length
// word gives 503. Show prints the items it could read, then the damaged place, so this failure has
// output as well. A template without the item asked for remains a usage error with 2.
TEST_F(Golden, RecordResultCodesExitOne) {
    if (missing({"SS_STOREALL", "SS_FETCHALL", "SS_STOREITEM", "SS_FETCHITEM"})) GTEST_SKIP() << "record functions not built yet";
    const Case cases[] = {
        {{"record", "pack", "-t", "%Q", "7"}, "", "", 1, "SS_STOREALL returned -1: unusable template or host record"},
        {{"record", "unpack", "-t", "%$"}, "\x07\0\x05\0A"s, "", 1, "SS_FETCHALL returned 504: string runs past the record"},
        {{"record", "unpack", "-t", "%$"}, "\x07\0\x05"s, "", 1, "SS_FETCHALL returned 503: string length word missing"},
        {{"record", "unpack", "-t", "%$*5$"}, "\x07\0\0"s, "", 1, "SS_FETCHALL returned -2: wrong type, or record string too short"},
        {{"record", "get", "-t", "%&", "-n", "2"}, "\x07\0\x01"s, "", 1, "SS_FETCHITEM returned 502: record string too short or damaged"},
        {{"record", "get", "-t", "%%%", "-n", "3"}, "\x01\0\x02\0"s, "", 1, "the record string ends before item 3; nothing was fetched"},
        {{"record", "set", "-t", "%%%", "-n", "3", "5"}, "\x01\0\x02\0"s, "", 1, "ends before item 3; nothing was stored"},
        {{"record", "set", "-t", "R2", "-n", "1", "5"}, "", "", 2, "the template has no item 1"},
        {{"record", "show", "-t", "%&"}, "\x07\0\x01\x02"s,
         "record string: 4 bytes; template \"%&\": 2 items\n\n"
         "offset  bytes                    item  type   value\n"
         "     0  07 00                       1  %      7\n"
         "     2  01 02                       -         damaged: item 2 (&) needs 4 bytes at offset 2, 2 left\n",
         1, "item 2 (&) needs 4 bytes at offset 2, 2 left: the record string is too short or damaged"},
        {{"record", "show", "-t", "%"}, "\x07"s,
         "record string: 1 byte; template \"%\": 1 item\n\n"
         "offset  bytes                    item  type   value\n"
         "     0  07                          -         damaged: item 1 (%) needs 2 bytes at offset 0, 1 left\n",
         1, "item 1 (%) needs 2 bytes at offset 0, 1 left"},
    };
    check(cases);
}

// A record that ends between two items is taken as short, not damaged: the missing items come out
// empty or as spaces, the status is 0, and a warning tells of it. That is why these runs are
// compared one by one, since the table check wants standard error empty on success.
TEST_F(Golden, RecordShortOrLongRecordsAreShownAndWarned) {
    if (missing({"SS_FETCHALL"})) GTEST_SKIP() << "record functions not built yet";
    Outcome shorter = run({"record", "unpack", "-t", "%$*5$"}, "\x07\0"s);
    EXPECT_EQ(shorter.status, 0);
    EXPECT_EQ(shorter.out, "7\n     \n\n");
    EXPECT_NE(shorter.err.find("warning: the record string holds 1 of the template's 3 items"), std::string::npos) << shorter.err;

    // One byte is left over after the single two-byte item. It is not an error either, only named,
    // as the template does not say what it is.
    Outcome longer = run({"record", "unpack", "-t", "%"}, "\x07\0\x09"s);
    EXPECT_EQ(longer.out, "7\n");
    EXPECT_NE(longer.err.find("warning: 1 byte after the last item is not described"), std::string::npos) << longer.err;

    Outcome show = run({"record", "show", "-t", "%%%"}, "\x07\0\x08\0"s);
    EXPECT_EQ(show.status, 0);
    EXPECT_EQ(show.out,
              "record string: 4 bytes; template \"%%%\": 3 items\n\n"
              "offset  bytes                    item  type   value\n"
              "     0  07 00                       1  %      7\n"
              "     2  08 00                       2  %      8\n"
              "the record string ends before item 3\n");
}

// The record given on standard input is one byte over the limit, so the refusal is tested at the
// exact edge. File errors name the path as it was given.
TEST_F(Golden, RecordFilesAndSizes) {
    if (missing({"SS_FETCHALL", "SS_STOREITEM"})) GTEST_SKIP() << "record functions not built yet";
    const Case cases[] = {
        {{"record", "unpack", "-t", "%", path("none")}, "", "", 2, "cannot read " + path("none")},
        {{"record", "unpack", "-t", "%"}, std::string(65536, 'a'), "", 2, "standard input holds more than 65535 bytes"},
        {{"record", "set", "-t", "%", "-n", "1", "1", "-o", path("no/such/dir")}, "\0\0"s, "", 2,
         "cannot write " + path("no/such/dir")},
    };
    check(cases);
}

// -o FILE replaces a regular file by renaming a new one over it; a link is followed to the
// file it names and stays a link, and a pipe is written into, never replaced.
TEST_F(Golden, RecordOutputFollowsLinksAndWritesIntoPipes) {
    if (missing({"SS_STOREALL"})) GTEST_SKIP() << "record functions not built yet";
    write(path("target"), "old");
    // The link holds a bare name, which is resolved from the folder of the link and not from the
    // directory in which the tool runs.
    ASSERT_EQ(::symlink("target", path("link").c_str()), 0);
    Outcome linked = run({"record", "pack", "-t", "%", "5", "-o", path("link")});
    EXPECT_EQ(linked.status, 0) << linked.err;
    struct stat st {};
    // lstat looks at the link itself; stat would follow it and could not show whether the link had
    // been replaced by a plain file.
    ASSERT_EQ(::lstat(path("link").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(read(path("target")), "\x05\0"s);

    ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0600), 0);
    // A pipe opened for writing alone waits for a reader. Opened here for both, it has one at
    // once, and the bytes stay in it after the tool has closed its end. O_NONBLOCK makes the read
    // below fail instead of hang if nothing was written.
    int reader = ::open(path("pipe").c_str(), O_RDWR | O_NONBLOCK);  // keeps the pipe open for the tool
    ASSERT_GE(reader, 0);
    Outcome piped = run({"record", "pack", "-t", "%", "7", "-o", path("pipe")});
    EXPECT_EQ(piped.status, 0) << piped.err;
    char got[8] = {};
    EXPECT_EQ(::read(reader, got, sizeof got), 2);
    EXPECT_EQ(std::string(got, 2), "\x07\0"s);
    ::close(reader);
    ASSERT_EQ(::lstat(path("pipe").c_str(), &st), 0);
    // Still a pipe: renaming a new file over the name would have left a regular file here.
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(Golden, UnpackAsJson) {
    if (missing({"SS_STOREALL", "SS_FETCHALL", "SS_FETCHITEM"})) GTEST_SKIP() << "record functions not built yet";
    // The template gets a tenth item for bytes that are not text, and -e lets that value be
    // written with escapes, as an argument cannot hold a zero byte.
    std::vector<std::string> pack = {"record", "pack", "-e", "-t", kTemplate + "$", "-o", path("rec")};
    pack.insert(pack.end(), kValues.begin(), kValues.end());
    pack.push_back("\\xff\\0");  // a string that is not UTF-8 text
    ASSERT_EQ(run(pack).status, 0);

    Outcome r = run({"record", "unpack", "--json", "-t", kTemplate + "$", path("rec")});
    ASSERT_EQ(r.status, 0) << r.err;
    nlohmann::json items = nlohmann::json::parse(r.out);
    ASSERT_TRUE(items.is_array());
    ASSERT_EQ(items.size(), 10u);
    // Items are numbered from 1 in the output, one ahead of the index in the array.
    for (std::size_t i = 0; i < items.size(); ++i) EXPECT_EQ(items[i]["item"], i + 1);
    EXPECT_EQ(items[0]["type"], "%");
    EXPECT_EQ(items[0]["value"], -32768);
    EXPECT_EQ(items[1]["value"], 2147483647);
    EXPECT_EQ(items[2]["value"], 1.5);
    EXPECT_EQ(items[3]["value"], -2.25);
    EXPECT_EQ(items[4]["value"], "-922337203685477.5808");  // exact, as a decimal string
    EXPECT_EQ(items[5]["type"], "$*4");
    EXPECT_EQ(items[5]["value"], "ab  ");
    EXPECT_EQ(items[6]["value"], "x\ty");
    EXPECT_EQ(items[7]["value"], "");
    EXPECT_EQ(items[8]["value"], "z");
    // Bytes that are not UTF-8 cannot stand in a JSON string, so the item carries a hex member in
    // place of a value, not beside it.
    EXPECT_FALSE(items[9].contains("value"));
    EXPECT_EQ(items[9]["hex"], "ff00");

    Outcome one = run({"record", "get", "--json", "-t", kTemplate, "-n", "3", path("rec")});
    // Both sides are parsed before they are compared, so spacing and the order of members do not
    // matter.
    EXPECT_EQ(nlohmann::json::parse(one.out), nlohmann::json::parse(R"({"item":3,"type":"!","value":1.5})"));
    Outcome zero = run({"record", "get", "--json", "-t", "$", "-n", "1"}, "\x03\0a\0b"s);
    // A zero byte is valid text and must survive as part of the string, not end it or turn the
    // item into hex.
    EXPECT_EQ(nlohmann::json::parse(zero.out)["value"], "a\0b"s);
}

// Streams of records: each record string after its 16-bit little-endian length.
TEST_F(Golden, RecordStreams) {
    if (missing({"SS_STOREALL", "SS_FETCHALL"})) GTEST_SKIP() << "record functions not built yet";
    // In alpha the first word, 9, is the record's length: two bytes for the number, two for the
    // string's length and five letters. In the third record fd ff is -3 and the last word is the
    // length of an empty string.
    const std::string alpha = "\x09\0\x01\0\x05\0alpha"s, beta = "\x08\0\x02\0\x04\0beta"s, empty = "\x04\0\xfd\xff\0\0"s;
    // With their length words the records take 11, 10 and 6 bytes, so they start at 0, 11 and 21
    // and the stream ends at 27. These are the offsets in the messages expected below.
    const std::string stream = alpha + beta + empty;
    write(path("a.csv"), "1,alpha\n2,beta\n");
    write(path("b.csv"), "-3,");  // a last line without a newline is a line too
    write(path("s.bin"), stream);
    // Rows, several files, standard input and JSON lines must all lead to the same bytes. On the
    // way back a damaged record stops the run, since the next one can only be found through its
    // length, and the records before it have been written by then.
    const Case cases[] = {
        {{"record", "pack", "-t", "%$", "--rows", "-d", ","}, "1,alpha\n2,beta\n-3,\n", stream},
        {{"record", "pack", "-t", "%$", "--rows"}, "1\talpha\n2\tbeta\n-3\t\n", stream},
        {{"record", "pack", "-t", "%$", "--rows", "-d", ",", path("a.csv"), path("b.csv")}, "", stream},
        {{"record", "pack", "-t", "%$", "--rows", "-d", ",", path("a.csv"), "-"}, "-3,\n", stream},
        {{"record", "pack", "-t", "%$", "--rows", "-d", "::"}, "1::a:b\n", "\x07\0\x01\0\x03\0a:b"s},
        {{"record", "pack", "-t", "%$", "--rows"}, "", ""},
        {{"record", "pack", "-t", "%$", "--jsonl"}, "[1, \"alpha\"]\n[2,\"beta\"]\n[-3, \"\"]\n", stream},
        {{"record", "unpack", "-t", "%$", "--rows", path("s.bin")}, "", "1\talpha\n2\tbeta\n-3\t\n"},
        {{"record", "unpack", "-t", "%$", "--rows", "-d", ", "}, stream, "1, alpha\n2, beta\n-3, \n"},
        {{"record", "unpack", "-t", "%$", "--jsonl"}, stream, "[1,\"alpha\"]\n[2,\"beta\"]\n[-3,\"\"]\n"},
        {{"record", "unpack", "-t", "%$", "--rows"}, "", ""},
        {{"record", "count", path("s.bin")}, "", "3\n"},
        {{"record", "count"}, "\0\0\0\0"s, "2\n"},  // two empty record strings
        {{"record", "count"}, "", "0\n"},
        // a damaged record stops the run after every earlier record is written
        {{"record", "unpack", "-t", "%$", "--rows"}, alpha + beta + "\x04\0\xfd\xff"s, "1\talpha\n2\tbeta\n", 1,
         "tallow: record 3 at byte 21: its length word says 4 bytes but the stream ends after 2"},
        {{"record", "unpack", "-t", "%$", "--rows"}, alpha + "\x04"s, "1\talpha\n", 1,
         "record 2 at byte 11: the stream ends inside its length word"},
        {{"record", "unpack", "-t", "%$", "--jsonl"}, alpha + "\x04\0\x01\0\x09\0"s + beta, "[1,\"alpha\"]\n", 1,
         "record 2 at byte 11: SS_FETCHALL returned 504: string runs past the record"},
        {{"record", "count"}, stream + "\x09\0\x01"s, "3\n", 1, "record 4 at byte 27: its length word says 9 bytes but"},
    };
    check(cases);
    // a record holding fewer items than the template is written with a warning
    Outcome shorter = run({"record", "unpack", "-t", "%$", "--rows"}, "\x02\0\x07\0"s + beta);
    // The first record holds only the number, so the string is given as empty and the row still
    // has its delimiter.
    EXPECT_EQ(shorter.out, "7\t\n2\tbeta\n");
    EXPECT_EQ(shorter.status, 0);
    EXPECT_NE(shorter.err.find("tallow: warning: record 1 at byte 0: the record string holds 1 of the template's 2 items"),
              std::string::npos) << shorter.err;
}

// Records before the bad line are written first, so a case whose second line fails still expects
// one record. The message names the file and the line counted from 1. Option faults, such as an
// empty delimiter or two formats at once, are found before any line is read.
TEST_F(Golden, RecordStreamLinesThatDoNotFit) {
    if (missing({"SS_STOREALL", "SS_FETCHALL"})) GTEST_SKIP() << "record functions not built yet";
    write(path("a.csv"), "1,a\n2,b,c\n");
    const Case cases[] = {
        {{"record", "pack", "-t", "%$", "--rows", "-d", ",", path("a.csv")}, "", "\x05\0\x01\0\x01\0a"s, 2,
         "tallow: " + path("a.csv") + " line 2: 3 values; the template lays out 2"},
        {{"record", "pack", "-t", "%$", "--rows", "-d", ","}, "1,a\nx,b\n", "\x05\0\x01\0\x01\0a"s, 2,
         "tallow: standard input line 2: bad number 'x' for item 1: a whole number"},
        {{"record", "pack", "-t", "$*2", "--rows"}, "abc\n", "", 2, "line 1: item 1 ($*2) holds at most 2 bytes"},
        {{"record", "pack", "-t", "%$", "--rows", "-d", ""}, "1\n", "", 2, "the delimiter of --rows must not be empty"},
        {{"record", "pack", "-t", "%$", "--jsonl"}, "{\"a\": 1}\n", "", 2, "tallow: standard input line 1: not a JSON array of values"},
        {{"record", "pack", "-t", "%$", "--jsonl"}, "[1]\n", "", 2, "line 1: 1 value; the template lays out 2"},
        {{"record", "pack", "-t", "%$", "--jsonl"}, "[1.5, \"a\"]\n", "", 2, "line 1: item 1 (%): needs a whole number, not 1.5"},
        {{"record", "pack", "-t", "%$", "--jsonl"}, "[1, 2]\n", "", 2, "item 2 ($): needs a string, or {\"hex\": \"...\"}, not 2"},
        {{"record", "pack", "-t", "%", "--jsonl"}, "[40000]\n", "", 2, "line 1: bad number '40000' for item 1: out of range"},
        {{"record", "pack", "-t", "!", "--jsonl"}, "[\"1.5\"]\n", "", 2, "item 1 (!): needs a number, or \"nan\""},
        {{"record", "pack", "-t", "%", "--rows"}, std::string(65536, '1') + "\n", "", 2, "line 1 is longer than 65535 bytes"},
        {{"record", "pack", "-t", "%", "--rows", path("none")}, "", "", 2, "cannot read " + path("none")},
        {{"record", "unpack", "-t", "%", "--rows", path("none")}, "", "", 2, "cannot read " + path("none")},
        {{"record", "pack", "-t", "%", "-d", ",", "1"}, "", "", 2, "tallow: "},  // -d needs --rows
        {{"record", "pack", "-t", "%", "--rows", "--jsonl"}, "", "", 2, "tallow: "},
    };
    check(cases);
    // a failed run leaves the file of -o as it was
    write(path("out"), "old");
    // The third row is bad after two good ones, so records had been made by the time the run
    // failed, and still the old file has to be there.
    EXPECT_EQ(run({"record", "pack", "-t", "%", "--rows", "-o", path("out")}, "1\n2\nx\n").status, 2);
    EXPECT_EQ(read(path("out")), "old");
}

// JSON lines carry every type, strings that are not UTF-8 text as {"hex": ...}, and read
// back into the same stream.
TEST_F(Golden, RecordStreamJsonLinesReadBack) {
    if (missing({"SS_STOREALL", "SS_FETCHALL"})) GTEST_SKIP() << "record functions not built yet";
    const std::string tmpl = kTemplate + "$";
    // Each line has ten values for the ten items. Currency and the special reals are strings,
    // because a JSON number cannot express infinity and may not carry all the digits of a currency
    // amount.
    const std::string lines =
        "[-32768,2147483647,1.5,-2.25,\"-922337203685477.5808\",\"ab\",\"x\\ty\",\"\",\"z\",{\"hex\":\"ff00\"}]\n"
        "[7,-1,\"inf\",\"nan\",\"0.0001\",\"\",\"\\u00e9\",\"a\",\"b\",\"c\"]\n";
    Outcome packed = run({"record", "pack", "-t", tmpl, "--jsonl", "-o", path("s.bin")}, lines);
    ASSERT_EQ(packed.status, 0) << packed.err;
    Outcome back = run({"record", "unpack", "-t", tmpl, "--jsonl", path("s.bin")});
    ASSERT_EQ(back.status, 0) << back.err;
    // The text is normal rather than identical: the fixed field comes back filled to 4 with
    // spaces, and the escaped é comes back as its two UTF-8 bytes.
    EXPECT_EQ(back.out,
              "[-32768,2147483647,1.5,-2.25,\"-922337203685477.5808\",\"ab  \",\"x\\ty\",\"\",\"z\",{\"hex\":\"ff00\"}]\n"
              "[7,-1,\"inf\",\"nan\",\"0.0001\",\"    \",\"\xc3\xa9\",\"a\",\"b\",\"c\"]\n");
    // Packing the filled text again must give the very same stream, so spaces at the end of a
    // fixed field are not kept as part of the value.
    Outcome again = run({"record", "pack", "-t", tmpl, "--jsonl"}, back.out);
    EXPECT_EQ(again.out, read(path("s.bin")));
    Outcome rows = run({"record", "unpack", "-t", tmpl, "--rows", "-d", "|", path("s.bin")});
    // Rows carry the raw bytes ff 00 where JSON used hex. None of the values holds the bar, so the
    // rows can be read back.
    EXPECT_EQ(rows.out, "-32768|2147483647|1.5|-2.25|-922337203685477.5808|ab  |x\ty||z|\xff\0\n"
                        "7|-1|inf|nan|0.0001|    |\xc3\xa9|a|b|c\n"s);
    EXPECT_EQ(run({"record", "pack", "-t", tmpl, "--rows", "-d", "|"}, rows.out).out, read(path("s.bin")));
}

// Binary record strings go to a terminal only when asked for.
TEST_F(Golden, RecordBinaryIsNotWrittenToATerminal) {
    if (missing({"SS_STOREALL", "SS_STOREITEM"})) GTEST_SKIP() << "record functions not built yet";
    // One command for each way of producing record bytes. Those that read input are given
    // /dev/null, so they cannot wait for data.
    const std::vector<std::vector<std::string>> refused = {
        {"record", "pack", "-t", "%", "7"},
        {"record", "pack", "-t", "%", "--rows", "/dev/null"},
        {"record", "set", "-t", "%", "-n", "1", "7", "/dev/null"},
    };
    for (const std::vector<std::string> &args : refused) {
        Outcome r = run_on_terminal(args);
        EXPECT_EQ(r.status, 2) << shown(args);
        EXPECT_NE(r.err.find("tallow: will not write a binary record string to a terminal; give -o FILE, or --force"),
                  std::string::npos) << shown(args) << "\n" << r.err;
    }
    // The same command passes when forced or when its bytes go to a file, so the refusal depends
    // on where the output goes and not on the command.
    EXPECT_EQ(run_on_terminal({"record", "pack", "-t", "%", "7", "--force"}).status, 0);
    EXPECT_EQ(run_on_terminal({"record", "pack", "-t", "%", "7", "-o", path("rec")}).status, 0);
    EXPECT_EQ(read(path("rec")), "\x07\0"s);
    EXPECT_EQ(run_on_terminal({"record", "show", "-t", "%", path("rec")}).status, 0);  // text goes anywhere
}

// -o through a link that names no file yet creates the file it names, through a chain of
// links and relative to the directory of each link; the links stay.
TEST_F(Golden, RecordOutputCreatesTheTargetOfADanglingLink) {
    if (missing({"SS_STOREALL"})) GTEST_SKIP() << "record functions not built yet";
    ASSERT_EQ(::mkdir(path("sub").c_str(), 0700), 0);
    // The text of the inner link is relative to sub, so the chain must end at sub/new.bin;
    // resolving it from the folder of the outer link would create new.bin in the wrong place.
    ASSERT_EQ(::symlink("new.bin", path("sub/inner").c_str()), 0);
    ASSERT_EQ(::symlink("sub/inner", path("outer").c_str()), 0);
    Outcome r = run({"record", "pack", "-t", "%", "9", "-o", path("outer")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read(path("sub/new.bin")), "\x09\0"s);
    struct stat st {};
    ASSERT_EQ(::lstat(path("outer").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(::lstat(path("sub/inner").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));

    // Only the last part of a path can be created. Here the folders on the way are missing too,
    // and the message names the link that the user gave.
    ASSERT_EQ(::symlink("no/such/dir/x", path("nowhere").c_str()), 0);
    Outcome missing_dir = run({"record", "pack", "-t", "%", "9", "-o", path("nowhere")});
    EXPECT_EQ(missing_dir.status, 2);
    EXPECT_NE(missing_dir.err.find("tallow: cannot write " + path("nowhere")), std::string::npos) << missing_dir.err;
}

// -o naming an open file (/dev/stdout, /dev/fd/N, /proc/self/fd/N) writes into that
// file as it is, behind what it holds when it appends, and into a pipe; it never resolves
// the link to its text and renames a file over what that names.
TEST_F(Golden, RecordOutputIntoAnOpenFileWritesItAsItIs) {
    if (missing({"SS_STOREALL"})) GTEST_SKIP() << "record functions not built yet";
    // These runs call spawn directly, which does not write the input file, and its open needs the
    // file to exist.
    write(path("stdin"), "");
    write(path("log"), "old\n");
    for (const char *name : {"/dev/stdout", "/dev/fd/1", "/proc/self/fd/1"}) {
        // The three names lead to the same open file. It was opened for appending, so each run
        // adds two bytes behind the old text, and the runs need no reset between them.
        int status = spawn({"record", "pack", "-t", "%", "7", "-o", name}, path("stdin"), path("log"), O_WRONLY | O_APPEND);
        EXPECT_EQ(status, 0) << name << ": " << read(path("stderr"));
    }
    // The old line followed by three records of 07 00. A run that emptied or replaced the file
    // would have lost what stood before.
    EXPECT_EQ(read(path("log")), "old\n\x07\0\x07\0\x07\0"s);
    struct stat st {};
    ASSERT_EQ(::lstat(path("log").c_str(), &st), 0);
    EXPECT_EQ(st.st_nlink, 1u);

    ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0600), 0);
    int reader = ::open(path("pipe").c_str(), O_RDWR | O_NONBLOCK);  // keeps the pipe open for the tool
    ASSERT_GE(reader, 0);
    int piped = spawn({"record", "pack", "-t", "%", "8", "-o", "/dev/stdout"}, path("stdin"), path("pipe"), O_WRONLY);
    EXPECT_EQ(piped, 0) << read(path("stderr"));
    char got[8] = {};
    EXPECT_EQ(::read(reader, got, sizeof got), 2);
    EXPECT_EQ(std::string(got, 2), "\x08\0"s);
    ::close(reader);
}

// Links that loop, or a chain longer than the 40 links the system follows, are refused
// and stay as they are; a chain of 40 reaches its file.
TEST_F(Golden, RecordOutputRefusesLinksThatLoop) {
    if (missing({"SS_STOREALL"})) GTEST_SKIP() << "record functions not built yet";
    // A loop of two links and a link to itself, so that the search for a target has no end of its
    // own.
    ASSERT_EQ(::symlink("b", path("a").c_str()), 0);
    ASSERT_EQ(::symlink("a", path("b").c_str()), 0);
    ASSERT_EQ(::symlink("self", path("self").c_str()), 0);
    // link1 reaches the file through 41 links and link2 through 40, so a single chain tests both
    // sides of the limit.
    for (int i = 1; i <= 41; ++i)  // link1 -> link2 -> ... -> link41 -> file
        ASSERT_EQ(::symlink((i == 41 ? "file" : "link" + std::to_string(i + 1)).c_str(), path("link" + std::to_string(i)).c_str()), 0);
    write(path("file"), "old");
    for (const char *name : {"a", "self", "link1"}) {
        Outcome r = run({"record", "pack", "-t", "%", "7", "-o", path(name)});
        EXPECT_EQ(r.status, 2) << name;
        EXPECT_NE(r.err.find("cannot write " + path(name) + ": symbolic links that loop, or a chain of more than 40"),
                  std::string::npos) << r.err;
        struct stat st {};
        // The links must still be links after the refusal, so none of them may have been replaced
        // by a file.
        ASSERT_EQ(::lstat(path(name).c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode)) << name;
    }
    // Checked before the chain of 40 is tried, because that run is meant to change the file.
    EXPECT_EQ(read(path("file")), "old");
    Outcome forty = run({"record", "pack", "-t", "%", "7", "-o", path("link2")});
    EXPECT_EQ(forty.status, 0) << forty.err;
    EXPECT_EQ(read(path("file")), "\x07\0"s);
}

// A file cut short while several threads read it: the message once, and the output ends
// on the last whole line, as it does on one thread.
TEST_F(Golden, AFileCutShortWhileThreadsReadItIsReportedOnce) {
    std::string lines;
    // The counter starts at 1000000, so every line has the same width, 29 bytes, for about 35 MB
    // in all. The output is 12 bytes a line, some 14 MB, far more than a pipe holds, so the tool
    // must stop and wait for the reader.
    for (int i = 0; i < 1200000; ++i) lines += "line" + std::to_string(1000000 + i) + ",rest of the line\n";
    // Whether the cut comes before the last read depends on timing, so a run that got through is
    // repeated, up to three attempts, with the file written anew.
    for (int attempt = 0; attempt < 3; ++attempt) {
        write(path("big"), lines);
        std::vector<std::string> words = {TALLOW_CLI, "field", "get", "-d", ",", "-n", "1", "--threads", "4", path("big")};
        std::vector<char *> argv;
        for (std::string &w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        int out[2];
        // Close-on-exec keeps the pipe's own descriptors out of the tool; only the copy made on
        // descriptor 1 stays open there. The end of the output can then be seen once the tool has
        // exited and the test has closed its writing end.
        ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addopen(&actions, 2, path("stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        pid_t pid = 0;
        ASSERT_EQ(posix_spawn(&pid, TALLOW_CLI, &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        std::string got;
        char buffer[1 << 16];
        // Reading a little proves that output has begun. Reading everything at this point would
        // let the tool finish before the file is cut.
        ssize_t n = ::read(out[0], buffer, 4096);  // the run is under way, held up by the full pipe
        ASSERT_GT(n, 0);
        got.append(buffer, static_cast<std::size_t>(n));
        // Cutting to nothing leaves the threads with a size that no longer holds, wherever they
        // are in the file.
        ASSERT_EQ(::truncate(path("big").c_str(), 0), 0);
        while ((n = ::read(out[0], buffer, sizeof buffer)) > 0) got.append(buffer, static_cast<std::size_t>(n));
        ::close(out[0]);
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0) continue;  // read whole before the cut: try again
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << status;
        std::string err = read(path("stderr"));
        // The whole of standard error is compared, so a second thread reporting the same thing
        // would fail the test.
        EXPECT_EQ(err, "tallow: " + path("big") + " became shorter while it was read\n");
        ASSERT_FALSE(got.empty());
        EXPECT_EQ(got.back(), '\n') << "the output stops inside a line";
        EXPECT_EQ(got, [&] {  // whole lines, in order, from the first
            std::string expected;
            // Rebuilds the expected output from the input, one first field at a time, until it is
            // at least as long as what arrived. It is then cut to that length, so any prefix of
            // the right output passes here, while the check above makes sure that it ends on a
            // line.
            for (std::size_t at = 0; expected.size() < got.size(); at = lines.find('\n', at) + 1)
                expected += lines.substr(at, lines.find(',', at) - at) + "\n";
            return expected.substr(0, got.size());
        }());
        return;
    }
    GTEST_SKIP() << "the tool read the whole file before it was cut each time";
}

// Runs the tool as the user `uid` (and group `uid`) with standard output to the file
// "stdout"; its exit status, and its standard error in the file "stderr".
int run_as(const std::string &dir, uid_t uid, std::vector<std::string> args) {
    std::vector<std::string> words = {TALLOW_CLI};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char *> argv;
    for (std::string &w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    std::string out = dir + "stdout", err = dir + "stderr";
    // A plain fork is used because the child has to change its user between being created and
    // starting the tool. The argument array and the file names are built before it, so the child
    // only makes system calls.
    pid_t pid = ::fork();
    if (pid == 0) {
        int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666), e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        // The files are opened while the child still has the test's rights, so the other user
        // needs no right to create them. 126 marks a failed preparation and cannot be confused
        // with the tool's 1 or 2.
        if (o < 0 || e < 0 || ::dup2(o, 1) < 0 || ::dup2(e, 2) < 0) ::_exit(126);
        // The group goes first: once the user has been changed from root, the process may no
        // longer change its group.
        if (::setgid(uid) != 0 || ::setuid(uid) != 0) ::_exit(126);
        ::execve(TALLOW_CLI, argv.data(), environ);
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// -o over an existing file keeps what > would keep: its mode, its owner and group where
// the user may change them, every other name of a file with several (written through);
// a file the user could not write is refused, and so is a folder where no file may be
// made, naming the folder.
TEST_F(Golden, RecordOutputKeepsWhatRedirectionKeeps) {
    if (missing({"SS_STOREALL"})) GTEST_SKIP() << "record functions not built yet";
    write(path("mode"), "old");
    // A mode that differs from the usual result of creating a file, so keeping it has to be done
    // on purpose.
    ASSERT_EQ(::chmod(path("mode").c_str(), 0640), 0);
    EXPECT_EQ(run({"record", "pack", "-t", "%", "7", "-o", path("mode")}).status, 0);
    struct stat st {};
    ASSERT_EQ(::stat(path("mode").c_str(), &st), 0);
    // The mask drops the file type and leaves the permission and special bits.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(read(path("mode")), "\x07\0"s);

    write(path("one"), "old");
    // A second name for the same file. Renaming a new file over one name would leave the other
    // with the old bytes, so such a file has to be written through.
    ASSERT_EQ(::link(path("one").c_str(), path("two").c_str()), 0);
    struct stat before {};
    ASSERT_EQ(::stat(path("one").c_str(), &before), 0);
    Outcome linked = run({"record", "pack", "-t", "%", "8", "-o", path("one")});
    EXPECT_EQ(linked.status, 0) << linked.err;
    ASSERT_EQ(::stat(path("two").c_str(), &st), 0);
    // The same inode under the second name shows that the file was written in place and the two
    // names still belong together.
    EXPECT_EQ(st.st_ino, before.st_ino);
    EXPECT_EQ(st.st_nlink, 2u);
    EXPECT_EQ(read(path("two")), "\x08\0"s);
    // The old text is longer than the new record, so a write in place that did not shorten the
    // file would leave a tail.
    write(path("one"), "a longer old text");  // the new bytes replace all the old ones
    EXPECT_EQ(run({"record", "pack", "-t", "%", "9", "-o", path("two")}).status, 0);
    EXPECT_EQ(read(path("one")), "\x09\0"s);

    // the user who may not write: ourselves, or a user of no rights when the test runs as root
    uid_t nobody = ::geteuid() == 0 ? 65534 : ::geteuid();
    // Only root can hand a file to another user, so keeping the owner is tested only then.
    if (::geteuid() == 0) {
        write(path("owned"), "old");
        ASSERT_EQ(::chown(path("owned").c_str(), 65534, 65534), 0);
        ASSERT_EQ(::chmod(path("owned").c_str(), 0604), 0);
        EXPECT_EQ(run({"record", "pack", "-t", "%", "7", "-o", path("owned")}).status, 0);
        ASSERT_EQ(::stat(path("owned").c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, 65534u);
        EXPECT_EQ(st.st_gid, 65534u);
        EXPECT_EQ(st.st_mode & 07777, 0604u);
        // The test's folder is opened to the other user, so that the refusals below come from the
        // file or the subfolder and not from the way there.
        ASSERT_EQ(::chmod(dir_.c_str(), 0777), 0);
    }
    write(path("readonly"), "old");
    // The folder lets a new file be made, so renaming over this one would succeed. The tool has to
    // respect the mode of the file itself, as a redirection would.
    ASSERT_EQ(::chmod(path("readonly").c_str(), 0444), 0);
    EXPECT_EQ(run_as(dir_, nobody, {"record", "pack", "-t", "%", "7", "-o", path("readonly")}), 2);
    EXPECT_EQ(read(path("stderr")), "tallow: cannot write " + path("readonly") + ": Permission denied\n");
    EXPECT_EQ(read(path("readonly")), "old");

    ASSERT_EQ(::mkdir(path("shut").c_str(), 0777), 0);
    write(path("shut/file"), "old");
    // The reverse case: the file may be written by anyone, but its folder takes no new file, and
    // the message must therefore blame the folder.
    ASSERT_EQ(::chmod(path("shut/file").c_str(), 0666), 0);
    ASSERT_EQ(::chmod(path("shut").c_str(), 0555), 0);
    EXPECT_EQ(run_as(dir_, nobody, {"record", "pack", "-t", "%", "7", "-o", path("shut/file")}), 2);
    EXPECT_EQ(read(path("stderr")), "tallow: cannot write " + path("shut/file") + ": no new file may be made in the folder " +
                                        path("shut") + " (Permission denied)\n");
    // The folder's mode is widened again after this check, since a file cannot be removed from a
    // folder that may not be written.
    EXPECT_EQ(read(path("shut/file")), "old");
    ::chmod(path("shut").c_str(), 0755);
}

// A signal that ends the tool while it writes -o removes the new file beside the target,
// which keeps its old bytes.
TEST_F(Golden, RecordOutputTemporaryGoesWithTheSignalThatEndsTheRun) {
    if (missing({"SS_STOREALL"})) GTEST_SKIP() << "record functions not built yet";
    write(path("target"), "old");
    // Signals that commonly end a command: an interrupt, a request to stop, a closed terminal and
    // a broken pipe.
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
        std::vector<std::string> words = {TALLOW_CLI, "record", "pack", "-t", "%", "--rows", "-o", path("target")};
        std::vector<char *> argv;
        for (std::string &w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        int feed[2];  // the tool waits on its input, a pipe the test keeps open
        // Close-on-exec keeps the writing end out of the tool. The test holds it until the tool
        // has gone, so the run cannot end by reaching the end of its input.
        ASSERT_EQ(::pipe2(feed, O_CLOEXEC), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, feed[0], 0);
        pid_t pid = 0;
        ASSERT_EQ(posix_spawn(&pid, TALLOW_CLI, &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        ::close(feed[0]);
        ASSERT_EQ(::write(feed[1], "1\n2\n", 4), 4);
        // Lists the files that stand beside the target under its name with the tool's suffix. It
        // is asked once while the tool runs and again after it has died.
        auto temporaries = [&] {
            std::vector<std::string> found;
            DIR *d = ::opendir(dir_.c_str());
            while (dirent *e = ::readdir(d))
                if (std::string(e->d_name).rfind("target.tallow-", 0) == 0) found.emplace_back(e->d_name);
            ::closedir(d);
            return found;
        };
        // The tool needs a moment to start and create the file, so the test looks every 10 ms for
        // at most about 10 seconds. Sending the signal earlier could end the tool before there was
        // anything to remove.
        for (int waited = 0; temporaries().empty() && waited < 1000; ++waited) ::usleep(10000);
        ASSERT_EQ(temporaries().size(), 1u) << "no temporary while the run is under way";
        ::kill(pid, signal_number);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ::close(feed[1]);
        // The tool has to die from the signal itself after tidying up. Exiting with a number
        // instead would hide from a calling shell that the run was interrupted.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number) << signal_number;
        EXPECT_EQ(temporaries(), std::vector<std::string>{}) << signal_number;
        EXPECT_EQ(read(path("target")), "old");
    }
}

// In the host record a fixed string takes its width and an array of strings a single 4-byte
// handle, so 2, 3 and 4 make 9 bytes. In the record string each string has a 2-byte length before
// its text, so the offsets of later items grow by the lengths before them: item 3 starts at 4+L2.
// For a template that stops early the listing shows what came before, but a C struct is refused.
TEST_F(Golden, TemplateLayout) {
    const Case cases[] = {
        {{"template", "layout", "%$*3A2$"}, "",
         "template \"%$*3A2$\": 4 items in 3 pieces\n\n"
         "host record: 9 bytes\n"
         "offset  size  type   items        piece\n"
         "     0     2  %      1               1\n"
         "     2     3  $*3    2               2\n"
         "     5     4  $      3-4             3  the handle of the first of 2 strings, 2 apart\n\n"
         "record string: 8 bytes when empty; Ln is the length of string item n, Lm..Ln the sum of items m to n\n"
         "offset                 size    type   item  piece\n"
         "0                      2       %         1      1\n"
         "2                      2+L2    $*3       2      2\n"
         "4+L2                   2+L3    $         3      3\n"
         "6+L2..L3               2+L4    $         4      3\n"},
        {{"template", "layout", "R2%Q"}, "",
         "template \"R2%Q\": 2 items in 2 pieces\n"
         "the template stops at position 4: bad character \"Q\"; the entries before it are shown\n\n"
         "host record: 4 bytes\n"
         "offset  size  type   items        piece\n"
         "     0     2  %      1               1\n"
         "     2     2  %      2               2\n\n"
         "record string: 4 bytes when empty; Ln is the length of string item n, Lm..Ln the sum of items m to n\n"
         "offset                 size    type   item  piece\n"
         "0                      2       %         1      1\n"
         "2                      2       %         2      2\n",
         1, "tallow: warning: the template stops at position 4 (byte offset 3): bad character \"Q\"; the items before it are shown"},
        {{"template", "layout", "--c", "rec", "%$"}, "",
         "/* The host record of the template \"%$\": 6 bytes. */\n#include <stdint.h>\n\nstruct rec {\n"
         "    int16_t item1;\n    uint32_t item2;             /* $: a string's handle */\n} __attribute__((packed));\n"},
        {{"template", "layout", "--c", "rec", "%Q"}, "", "", 2, "tallow: the template stops at position 2: bad character \"Q\""},
        {{"template", "layout", "--c", "rec", "X5"}, "", "", 2, "tallow: the template lays out no byte of a host record"},
        {{"template", "layout", "--c", "a-b", "%"}, "", "", 2, "tallow: --c \"a-b\": the name of a struct is a C identifier"},
    };
    check(cases);
}

// The C struct of a template is compiled by the C compiler, and each member's offset and
// the struct's size are checked against the library's layout query.
TEST_F(Golden, TemplateLayoutCStructMatchesTheHostRecord) {
    // The templates mix repeats, arrays, fixed strings of several widths, a width of zero and
    // separators, so that members fall on odd offsets, where an unpacked struct would differ.
    for (const std::string tmpl : {"%&!#@", "R2%$*5A2$&,$!#@$*0%", "R3A2%", "A3$R2$", "$*1%$*7#", "R2A3$*2&"}) {
        Outcome r = run({"template", "layout", "--c", "rec", tmpl});
        ASSERT_EQ(r.status, 0) << tmpl << "\n" << r.err;
        write(path("rec.h"), r.out);
        Template parsed(tmpl);
        // A reference into the parsed template, which must therefore live as long as the entries
        // are used.
        const TemplateLayout &layout = parsed.layout();
        std::string source = "#include <stddef.h>\n#include \"rec.h\"\n";
        for (const LayoutEntry &e : layout.entries) {
            // A string slot is a handle that may stand for several items, while the fields of
            // other entries stand for one item each. This decides both the step between members
            // and their names.
            bool slot = e.type == '$' && !e.fixed;
            for (std::size_t f = 0; f < e.fields; ++f) {
                // A fixed string of width 0 takes no bytes and gets no member in the struct, so
                // there is nothing to assert for it.
                if (e.fixed && e.width == 0) continue;
                int first = e.first_item + static_cast<int>(f) * (slot ? e.per_field : 1);
                // The name must match what the tool prints: A3$ at the start gives one member,
                // item1_3, while the two fields of a following R2$ are item4 and item5.
                std::string member = "item" + std::to_string(first) +
                                     (slot && e.per_field > 1 ? "_" + std::to_string(first + e.per_field - 1) : "");
                // Each member gets an assertion for its offset and one for its size. A size error
                // that the next member happened to make up for would escape a check of offsets
                // alone.
                source += "_Static_assert(offsetof(struct rec, " + member + ") == " + std::to_string(e.offset + f * e.field_size) +
                          ", \"" + member + "\");\n_Static_assert(sizeof(((struct rec *)0)->" + member + ") == " +
                          std::to_string(e.field_size) + ", \"size of " + member + "\");\n";
            }
        }
        source += "_Static_assert(sizeof(struct rec) == " + std::to_string(layout.host_record_size) + ", \"size\");\n";
        write(path("check.c"), source);
        // Checking the syntax is enough for the compiler to evaluate the assertions, so nothing
        // has to be built or run. Warnings count as errors, which holds the printed header to the
        // same standard.
        std::string command = std::string(TALLOW_C_COMPILER) + " -std=c11 -Wall -Wextra -Wpedantic -Werror -fsyntax-only '" +
                              path("check.c") + "' 2>'" + path("cc.err") + "'";
        EXPECT_EQ(std::system(command.c_str()), 0) << tmpl << "\n" << r.out << "\n" << source << read(path("cc.err"));
    }
}

// The bash completion script that the tool prints completes its commands, options, files
// where a file is expected, and export names after call.
TEST_F(Golden, BashCompletion) {
    Outcome script = run({"completion", "bash"});
    ASSERT_EQ(script.status, 0) << script.err;
    write(path("tallow.bash"), script.out);
    write(path("data.csv"), "");
    struct Completion {
        // The last word is the one under the cursor and may be empty, as after a space.
        std::vector<std::string> words;  // the command line, the word being completed last
        std::string expected;            // COMPREPLY, one word a line
    } cases[] = {
        {{"tallow", "rec"}, "record\n"},
        {{"tallow", "record", "c"}, "count\n"},
        {{"tallow", "record", "pack", "--r"}, "--rows\n"},
        {{"tallow", "record", "pack", "-o", path("da")}, path("data.csv") + "\n"},
        {{"tallow", "record", "pack", "-t", ""}, ""},  // a template is no file
        {{"tallow", "record", "unpack", "-t", "%", "--rows", path("da")}, path("data.csv") + "\n"},
        {{"tallow", "template", "layout", "--c"}, "--c\n"},
        {{"tallow", "call", "SS_STOREI"}, "SS_STOREITEM\n"},
        {{"tallow", "call", "-e", "DS_GETF"}, "DS_GETFIELD\n"},
        {{"tallow", "field", "get", "--output-d"}, "--output-delimiter\n"},
    };
    for (const Completion &c : cases) {
        std::string words;
        for (const std::string &w : c.words) words += " '" + w + "'";
        // Stands in for an interactive shell: it loads the script, sets the words and the index of
        // the last one, which is the number of words less one, calls the completion function and
        // prints its answers line by line.
        write(path("complete.sh"), "source '" + path("tallow.bash") + "'\nCOMP_WORDS=(" + words + ")\nCOMP_CWORD=" +
                                       std::to_string(c.words.size() - 1) + "\n_tallow\nprintf '%s\\n' \"${COMPREPLY[@]}\"\n");
        std::string command = "bash '" + path("complete.sh") + "' > '" + path("reply") + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
        std::string reply = read(path("reply"));
        // printf prints one empty line when the array has no elements, so a lone line end is read
        // as no answer.
        EXPECT_EQ(reply == "\n" ? "" : reply, c.expected) << words;
    }
}

// A size limit that a record function reaches is named, not reported as a lack of memory.
TEST_F(Golden, RecordSizeLimitsAreNamed) {
    // 65533 letters and their 2-byte length make 65535 bytes, the most a string holds. Two letters
    // more give 65537, and a second string of one letter adds 3 for 65538.
    const std::string longest(65533, 'a');  // with its length word, the longest record string
    // A record file one byte over the 32767 up to which single items can be stored and fetched,
    // for the get and set cases.
    write(path("big"), std::string(32768, '\0'));
    // Two limits are in play. Packing a whole record may reach 65535 bytes, but setting an item
    // stops at 32767: with 2 bytes for the number and 2 for the length, a text of 32763 just fits
    // and one of 32764 makes 32768. The last cases show that the same codes keep their usual
    // wording when the size is not the cause.
    const Case cases[] = {
        {{"record", "pack", "-t", "$", longest}, "", "\xfd\xff"s + longest},
        {{"record", "pack", "-t", "$", longest + "ab"}, "", "", 1,
         "tallow: SS_STOREALL returned -3: the record string would be 65537 bytes, more than the 65535 a string holds"},
        {{"record", "pack", "-t", "$$", longest, "a"}, "", "", 1, "the record string would be 65538 bytes"},
        {{"record", "pack", "-t", "%$", "--rows"}, "1\t" + longest + "\n", "", 1,
         "tallow: standard input line 1: SS_STOREALL returned -3: the record string would be 65537 bytes"},
        {{"record", "set", "-t", "%$", "-n", "2", std::string(32763, 'b')}, "", "\0\0\xfb\x7f"s + std::string(32763, 'b')},
        {{"record", "set", "-t", "%$", "-n", "2", std::string(32764, 'b')}, "", "", 1,
         "tallow: SS_STOREITEM returned -3: the record string would be 32768 bytes; items are stored only into record "
         "strings of at most 32767"},
        {{"record", "set", "-t", "$%", "-n", "1", std::string(32766, 'b')}, "\x01\0a\x07\0"s, "", 1,
         "the record string would be 32770 bytes"},
        {{"record", "get", "-t", "%", "-n", "1", path("big")}, "", "", 1,
         "tallow: SS_FETCHITEM returned 502: the record string has 32768 bytes; items are stored and fetched only in "
         "record strings of at most 32767"},
        {{"record", "set", "-t", "%", "-n", "1", "5", path("big")}, "", "", 1, "SS_STOREITEM returned 502: the record string has 32768 bytes"},
        // other result codes keep their meaning
        {{"record", "get", "-t", "%", "-n", "1"}, "\x07"s, "", 1, "SS_FETCHITEM returned 502: record string too short or damaged"},
        {{"record", "set", "-t", "R2", "-n", "1", "5"}, "", "", 2, "the template has no item 1"},
        {{"record", "set", "-t", "%$", "-n", "2", "x"}, "\x01\0\x09\0"s, "", 1, "SS_STOREITEM returned 502: record string too short or damaged"},
    };
    check(cases);
}

}  // namespace
}  // namespace tallow
