// Argument and result helpers shared by the extension's SQL functions.
#include "sql/sql_api.h"

#include <climits>
#include <cmath>
#include <new>

#include "tallow11/tallow11.hpp"

namespace tallow::sql {

// Turns SQLite arguments into C++ values, and C++ strings and exceptions back into SQL results,
// for function bodies run by guarded(). The readers expect any_null to have ruled out NULL first.
// The narrower integer readers build on arg_int64, and both string results go through
// result_bytes, which makes the final choice of TEXT or BLOB.
bool any_null(int argc, sqlite3_value **argv) noexcept {
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) return true;
    return false;
}

std::string_view arg_bytes(sqlite3_value *value) {
    if (sqlite3_value_type(value) == SQLITE_BLOB) {
        const void *data = sqlite3_value_blob(value);
        int len = sqlite3_value_bytes(value);
        // SQLite gives a null pointer for a zero-length BLOB, so x'' becomes an empty view.
        return data == nullptr ? std::string_view{} : std::string_view{static_cast<const char *>(data), static_cast<std::size_t>(len)};
    }
    const unsigned char *text = sqlite3_value_text(value);
    if (text == nullptr) throw std::bad_alloc();  // NULL was ruled out before: only memory fails here
    // Asked after the text call, which may convert the value (a number, say): the length must be
    // that of the converted bytes.
    int len = sqlite3_value_bytes(value);
    return {reinterpret_cast<const char *>(text), static_cast<std::size_t>(len)};
}

bool is_blob(sqlite3_value *value) noexcept { return sqlite3_value_type(value) == SQLITE_BLOB; }

std::int64_t arg_int64(sqlite3_value *value, const char *what) {
    // Numeric affinity is tried first, so TEXT '12' reads as 12, while '12abc' stays TEXT and is
    // refused.
    switch (sqlite3_value_numeric_type(value)) {
    case SQLITE_INTEGER: return sqlite3_value_int64(value);
    case SQLITE_FLOAT: {
        double d = sqlite3_value_double(value);
        // The bounds lie inside the 64-bit range (about 9.22e18), which keeps the cast defined:
        // 3.0 gives 3, while 3.5 and infinities reach the error below.
        if (std::isfinite(d) && d == std::floor(d) && d >= -9.2e18 && d <= 9.2e18) return static_cast<std::int64_t>(d);
        break;
    }
    default: break;
    }
    throw SqlError(std::string(what) + " must be an integer");
}

long arg_long(sqlite3_value *value, const char *what) { return static_cast<long>(arg_int64(value, what)); }

int arg_int(sqlite3_value *value, const char *what) {
    std::int64_t n = arg_int64(value, what);
    // 3000000000 gives 2147483647 instead of wrapping round.
    if (n > INT_MAX) return INT_MAX;
    if (n < INT_MIN) return INT_MIN;
    return static_cast<int>(n);
}

void result_bytes(sqlite3_context *ctx, std::string_view bytes, bool blob) noexcept {
    int len = static_cast<int>(bytes.size());
    // An empty result still has a value (x'' or ''), never NULL.
    const char *data = bytes.data() != nullptr ? bytes.data() : "";
    // TEXT holds UTF-8 only: other bytes as TEXT could not be read back (Python cannot fetch them)
    if (blob || !is_utf8(bytes))
        sqlite3_result_blob(ctx, data, len, SQLITE_TRANSIENT);
    else
        sqlite3_result_text(ctx, data, len, SQLITE_TRANSIENT);
}

bool is_utf8(std::string_view bytes) noexcept { return tallow::utf8::is_valid(bytes); }

void result_string(sqlite3_context *ctx, std::string_view bytes) noexcept { result_bytes(ctx, bytes, !is_utf8(bytes)); }

std::string current_exception_reason() {
    try {
        // Rethrows the exception in flight to sort it by type, so a call outside a catch block
        // ends the program. The std::exception handler must follow its derived types, or it would
        // take them first.
        throw;
    } catch (const RecordError &e) {
        return std::string(e.what()) + " (result code " + std::to_string(e.code()) + ")";
    } catch (const std::length_error &) {
        return "a string or result longer than 65535 bytes";
    } catch (const tallow::utf8::InvalidUtf8 &e) {
        return "the TEXT argument " + std::string(e.argument()) + " is not valid UTF-8 at byte offset " +
               std::to_string(e.offset()) + " (CAST it AS BLOB for the byte rules)";
    } catch (const std::bad_alloc &) {
        return "out of memory";
    } catch (const std::exception &e) {
        return e.what();
    } catch (...) {
        return "unexpected failure";
    }
}

}  // namespace tallow::sql
