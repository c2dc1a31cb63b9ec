// How a command ends early: a Failure carries the exit status and the message that the
// tool prints on standard error. Commands throw it; main catches it, flushes what was
// written so far, prints "tallow: MESSAGE" and exits with the status.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

namespace tallow::cli {

enum ExitStatus : int {
    kExitOk = 0,
    kExitRecord = 1,  // a record function gave a result code, or did nothing it was asked; or a
                      // stream result was longer than 65535 bytes
    kExitUsage = 2,   // bad usage, a bad number, an unreadable or unwritable file, bad input
};

struct Failure {
    int status;
    std::string message;
};

// `message` as it may be shown on a terminal: every control byte (a CR, a tab, ESC...)
// escaped as \r, \t, \n, \0 or \xHH, so that a value quoted in a message cannot
// rewrite the line it is shown on.
std::string printable(std::string_view message);

// Ends the command with exit status 2.
[[noreturn]] inline void usage_error(std::string message) { throw Failure{kExitUsage, std::move(message)}; }

// Ends the command with exit status 1 after a record function returned `code`: the
// message names the export, the code and the code's meaning.
[[noreturn]] void record_error(std::string_view export_name, int code);

// Ends the command with exit status 1 for a record function that returned success but
// did not reach the item it was asked about.
[[noreturn]] inline void record_failure(std::string message) { throw Failure{kExitRecord, std::move(message)}; }

// Inside a catch block: prints "tallow: " and the message of the exception being handled
// on `err` (a Failure's own message, nothing for an empty one; "out of memory" for
// std::bad_alloc; what() for any other std::exception) and gives the exit status (a
// Failure's own, else 2).
int report_current_exception(std::ostream &err);

}  // namespace tallow::cli
