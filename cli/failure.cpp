/*
 * Turns result codes and exceptions into the tool's messages and exit statuses: record_error
 * throws a Failure with status 1, and report_current_exception later prints its message and
 * returns that status.
 */
#include "cli/failure.h"

#include <exception>
#include <new>
#include <ostream>
#include <string_view>

#include "record/kernels/result_codes.h"

namespace tallow::cli {

void record_error(std::string_view export_name, int code) {
    const char *meaning = record::result_code_text(code);
    std::string message(export_name);
    message += " returned " + std::to_string(code) + ": ";
    message += meaning != nullptr ? meaning : "an unknown result code";
    throw Failure{kExitRecord, std::move(message)};
}

int report_current_exception(std::ostream &err) {
    try {
        // Rethrows the exception being handled so that the clauses below can sort it by type.
        // Outside a catch block there is none, and this would end the program through
        // std::terminate.
        throw;
    } catch (const Failure &f) {
        // an empty message: the command has said what went wrong as it went
        if (!f.message.empty()) err << "tallow: " << f.message << '\n';
        return f.status;
    } catch (const std::bad_alloc &) {
        err << "tallow: out of memory\n";
    } catch (const std::exception &e) {
        std::string_view what = e.what();
        err << (what.starts_with("tallow: ") ? "" : "tallow: ") << what << '\n';  // the library's own say so already
    } catch (...) {
        err << "tallow: an unexpected error ended the command\n";
    }
    return kExitUsage;
}

}  // namespace tallow::cli
