// Arguments, results and errors of the extension's SQL functions.
#include "sql/postgres/call.h"

#include <cstring>
#include <new>

#include "tallow11/tallow11.hpp"

namespace tallow::pg {

std::string_view detoasted_bytes(struct varlena *value) {
    // Detoasting may raise a server error, so it runs under pg_guard(). The pointer is replaced by
    // the detoasted value, and the returned view points into that memory.
    pg_guard([&] { value = pg_detoast_datum_packed(value); });
    return {VARDATA_ANY(value), VARSIZE_ANY_EXHDR(value)};
}

Datum varlena_result(std::string_view bytes) {
    // With MCXT_ALLOC_NO_OOM a shortage of memory comes back as a null pointer instead of a
    // longjmp through the C++ frames of the body.
    auto *result = static_cast<struct varlena *>(palloc_extended(VARHDRSZ + bytes.size(), MCXT_ALLOC_NO_OOM));
    if (result == nullptr) throw std::bad_alloc();
    // The stored size includes the header itself.
    SET_VARSIZE(result, VARHDRSZ + bytes.size());
    if (!bytes.empty()) std::memcpy(VARDATA(result), bytes.data(), bytes.size());
    return PointerGetDatum(result);
}

bool valid_text(std::string_view bytes) noexcept {
    // noError: the check reports by its result and never raises
    return pg_verifymbstr(bytes.data(), static_cast<int>(bytes.size()), true);
}

Datum text_result(std::string_view bytes, const char *what) {
    if (!valid_text(bytes))
        throw SqlError(kNotInRepertoire,
                       std::string(what) + " is not valid text in the database's encoding " + GetDatabaseEncodingName(),
                       "The bytea form of the function works on any bytes.");
    return varlena_result(bytes);
}

namespace {

// Cuts the text to size - 1 bytes so that the zero byte always fits; `size` must be at least 1.
void copy_text(char *to, std::size_t size, std::string_view from) noexcept {
    std::size_t n = from.size() < size - 1 ? from.size() : size - 1;
    std::memcpy(to, from.data(), n);
    to[n] = '\0';
}

}  // namespace

// Must run inside a catch handler, since the bare throw rethrows the exception in flight and would
// end the process without one. The handlers for derived types must stay ahead of std::exception,
// or it would take their exceptions first.
void Failure::take_current_exception() noexcept {
    // A new Failure leaves its texts unset, and raise_failure() reads the first byte of the hint.
    reason[0] = hint[0] = '\0';
    try {
        throw;
    } catch (const ServerError &e) {
        // sqlstate stays 0 here; failed() sees this case by the pointer.
        server = e.data();
    } catch (const SqlError &e) {
        sqlstate = e.sqlstate();
        copy_text(reason, sizeof reason, e.what());
        copy_text(hint, sizeof hint, e.hint());
    } catch (const RecordError &e) {
        sqlstate = kInvalidParameter;
        copy_text(reason, sizeof reason, std::string(e.what()) + " (result code " + std::to_string(e.code()) + ")");
    } catch (const std::length_error &) {
        sqlstate = kProgramLimit;
        copy_text(reason, sizeof reason, "a string or result longer than 65535 bytes");
    } catch (const std::bad_alloc &) {
        sqlstate = ERRCODE_OUT_OF_MEMORY;
        copy_text(reason, sizeof reason, "out of memory");
    } catch (const std::invalid_argument &e) {
        sqlstate = kInvalidParameter;
        copy_text(reason, sizeof reason, e.what());
    } catch (const std::exception &e) {
        sqlstate = ERRCODE_INTERNAL_ERROR;
        copy_text(reason, sizeof reason, e.what());
    } catch (...) {
        sqlstate = ERRCODE_INTERNAL_ERROR;
        copy_text(reason, sizeof reason, "unexpected failure");
    }
}

// Leaves by longjmp, so run() calls it only after run_body() has returned and the body's objects
// are destroyed. A server error goes out again as it was, without the function's name.
void raise_failure(const char *function, const Failure &failure) {
    if (failure.server != nullptr) ReThrowError(failure.server);
    if (failure.hint[0] != '\0')
        ereport(ERROR, (errcode(failure.sqlstate), errmsg("%s: %s", function, failure.reason), errhint("%s", failure.hint)));
    // The texts go through "%s", so a percent sign in them is not read as a format.
    ereport(ERROR, (errcode(failure.sqlstate), errmsg("%s: %s", function, failure.reason)));
    pg_unreachable();
}

}  // namespace tallow::pg
