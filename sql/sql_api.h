// The SQLite extension's view of SQLite: the routines table that the loading connection
// hands over, and the helpers every SQL function shares to read its arguments and give
// its result. Every file of the extension includes this header instead of sqlite3.h.
#pragma once

#include <sqlite3ext.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

SQLITE_EXTENSION_INIT3

namespace tallow::sql {

// A failure that becomes the SQL error "<function>: <reason>".
class SqlError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The name of the SQL function being called, registered as its user data.
inline const char *function_name(sqlite3_context *ctx) noexcept {
    return static_cast<const char *>(sqlite3_user_data(ctx));
}

// True when any of the arguments is NULL: every function then gives NULL.
bool any_null(int argc, sqlite3_value **argv) noexcept;

// The bytes of a string argument: TEXT or BLOB as stored, a number as its text. Valid
// until the argument is next converted.
std::string_view arg_bytes(sqlite3_value *value);

// True when the argument is a BLOB: the field and text functions then give BLOB results.
bool is_blob(sqlite3_value *value) noexcept;

// An integer argument (INTEGER, an integral REAL, or TEXT that reads as one), clamped to
// the range of int: a number beyond it names nothing that a string of 65535 bytes holds.
// SqlError naming `what` for any other value.
int arg_int(sqlite3_value *value, const char *what);
long arg_long(sqlite3_value *value, const char *what);
std::int64_t arg_int64(sqlite3_value *value, const char *what);

// Gives `bytes` as the result, TEXT or BLOB; the bytes are copied. TEXT is always valid
// UTF-8: bytes that are not are given as a BLOB.
void result_bytes(sqlite3_context *ctx, std::string_view bytes, bool blob) noexcept;

// Gives `bytes` as TEXT when they are valid UTF-8, else as a BLOB.
void result_string(sqlite3_context *ctx, std::string_view bytes) noexcept;

// True when `bytes` are valid UTF-8.
bool is_utf8(std::string_view bytes) noexcept;

// Runs one SQL function body, turning every exception into an SQL error that names the
// function and the reason: never a crash, never a row computed from a failed call.
template <typename Body>
void guarded(sqlite3_context *ctx, int argc, sqlite3_value **argv, Body body) noexcept;

// The error text for the exception in flight, used by guarded().
std::string current_exception_reason();

template <typename Body>
void guarded(sqlite3_context *ctx, int argc, sqlite3_value **argv, Body body) noexcept {
    try {
        if (any_null(argc, argv)) {
            sqlite3_result_null(ctx);
            return;
        }
        body(ctx, argv);
    } catch (...) {
        std::string message = std::string(function_name(ctx)) + ": " + current_exception_reason();
        sqlite3_result_error(ctx, message.c_str(), static_cast<int>(message.size()));
    }
}

}  // namespace tallow::sql
