// How one SQL function call runs: its arguments read from the server's call frame, its
// body in C++ (exceptions, RAII), its result handed back as a Datum, and every failure
// raised as a server error naming the function.
//
// PostgreSQL raises errors with longjmp, which must never cross a C++ frame that owns
// objects. So a call has two sides: run() keeps only plain data and raises the error
// once the body's objects are gone; inside the body, server routines that may raise
// an error are called through pg_guard(), which turns such an error into a C++ exception.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "sql/postgres/server.h"

namespace tallow::pg {

// SQLSTATEs of the errors the functions raise.
inline constexpr int kInvalidParameter = ERRCODE_INVALID_PARAMETER_VALUE;    // 22023
inline constexpr int kProgramLimit = ERRCODE_PROGRAM_LIMIT_EXCEEDED;          // 54000
inline constexpr int kBadText = ERRCODE_INVALID_TEXT_REPRESENTATION;          // 22P02
inline constexpr int kOutOfRange = ERRCODE_NUMERIC_VALUE_OUT_OF_RANGE;        // 22003
inline constexpr int kNotInRepertoire = ERRCODE_CHARACTER_NOT_IN_REPERTOIRE;  // 22021

// A failure that becomes the server error "<function>: <reason>" with its SQLSTATE and,
// when given, a hint.
class SqlError : public std::runtime_error {
public:
    SqlError(int sqlstate, const std::string &reason, std::string hint = {})
        : std::runtime_error(reason), sqlstate_(sqlstate), hint_(std::move(hint)) {}
    int sqlstate() const noexcept { return sqlstate_; }
    const std::string &hint() const noexcept { return hint_; }

private:
    int sqlstate_;
    std::string hint_;
};

// An error the server raised inside pg_guard(), carried out as an exception and raised
// again, unchanged, once the call's C++ objects are gone.
class ServerError : public std::exception {
public:
    explicit ServerError(ErrorData *data) noexcept : data_(data) {}
    ErrorData *data() const noexcept { return data_; }
    const char *what() const noexcept override { return "server error"; }

private:
    ErrorData *data_;
};

// Runs `f`, which calls server routines only (no C++ object with a destructor lives in
// it, and it throws nothing); an error the server raises in it becomes ServerError.
template <typename F>
void pg_guard(F &&f) {
    ErrorData *volatile raised = nullptr;
    MemoryContext context = CurrentMemoryContext;
    PG_TRY();
    {
        f();
    }
    PG_CATCH();
    {
        MemoryContextSwitchTo(context);
        raised = CopyErrorData();
        FlushErrorState();
    }
    PG_END_TRY();
    if (raised != nullptr) throw ServerError(raised);
}

// The bytes of a varlena value that the server stored compressed or out of line, from a
// plain copy that it makes.
std::string_view detoasted_bytes(struct varlena *value);

// The bytes of a text or bytea argument, detoasted when the server stored it compressed
// or out of line. Valid for the rest of the call.
inline std::string_view arg_bytes(FunctionCallInfo fcinfo, int n) {
    auto *value = reinterpret_cast<struct varlena *>(DatumGetPointer(fcinfo->args[n].value));
    if (VARATT_IS_COMPRESSED(value) || VARATT_IS_EXTERNAL(value)) return detoasted_bytes(value);
    return {VARDATA_ANY(value), VARSIZE_ANY_EXHDR(value)};
}


// An int4, int8 or float8 argument.
inline int32 arg_int32(FunctionCallInfo fcinfo, int n) noexcept { return DatumGetInt32(fcinfo->args[n].value); }
inline int64 arg_int64(FunctionCallInfo fcinfo, int n) noexcept { return DatumGetInt64(fcinfo->args[n].value); }
inline double arg_float8(FunctionCallInfo fcinfo, int n) noexcept { return DatumGetFloat8(fcinfo->args[n].value); }

// A new text or bytea value holding `bytes`, in the call's memory; std::bad_alloc when
// the server has no memory for it.
Datum varlena_result(std::string_view bytes);

// True when `bytes` are valid text in the database's encoding (no zero byte among them).
bool valid_text(std::string_view bytes) noexcept;

// `bytes` as a text result; SqlError (22021) when they are not valid text in the
// database's encoding. `what` names the value in the message ("the result", ...).
Datum text_result(std::string_view bytes, const char *what = "the result");

// What a failed call reports. Plain data, so it outlives the body's objects; the texts
// are written only when something fails (a call that succeeds does not clear them).
struct Failure {
    int sqlstate = 0;  // 0 while nothing failed
    ErrorData *server = nullptr;
    char reason[480];
    char hint[240];

    bool failed() const noexcept { return sqlstate != 0 || server != nullptr; }
    // Records the exception in flight.
    void take_current_exception() noexcept;
};

// Raises `failure` as the server error "<function>: <reason>"; does not return.
[[noreturn]] void raise_failure(const char *function, const Failure &failure);

// Runs body(fcinfo) -> Datum, catching every exception into `failure`.
template <typename Body>
Datum run_body(FunctionCallInfo fcinfo, Body &body, Failure &failure) noexcept {
    try {
        return body(fcinfo);
    } catch (...) {
        failure.take_current_exception();
        return Datum{0};
    }
}

// One SQL function call: the body's result, or its failure raised as a server error
// naming `function`. Every function is STRICT, so the server never calls it with NULL.
template <typename Body>
Datum run(FunctionCallInfo fcinfo, const char *function, Body body) {
    Failure failure;
    Datum result = run_body(fcinfo, body, failure);
    if (failure.failed()) raise_failure(function, failure);
    return result;
}

}  // namespace tallow::pg

// Declares and begins the definition of the SQL-callable function `symbol`, with the
// linkage and the information record the server looks for.
#define TALLOW_PG_FUNCTION(symbol)                \
    extern "C" {                                  \
    PGDLLEXPORT Datum symbol(PG_FUNCTION_ARGS);   \
    PG_FUNCTION_INFO_V1(symbol);                  \
    }                                             \
    Datum symbol(PG_FUNCTION_ARGS)
