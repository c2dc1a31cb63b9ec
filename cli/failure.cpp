/*
 * Turns errors into the one line and the exit status that the tool ends with. Code that fails
 * throws a Failure, and the handler at the top rethrows whatever arrived, to sort it by type.
 * Message text passes through the escaping step just before it is printed, so throwers can quote
 * raw input.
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

std::string printable(std::string_view message) {
    static const char digits[] = "0123456789abcdef";
    std::string shown;
    shown.reserve(message.size());
    for (char ch : message) {
        auto c = static_cast<unsigned char>(ch);
        // Bytes from 0x80 up pass unchanged, which keeps UTF-8 text readable.
        if (c >= 0x20 && c != 0x7f) {
            shown += ch;
            continue;
        }
        switch (c) {
        case '\r': shown += "\\r"; break;
        case '\n': shown += "\\n"; break;
        case '\t': shown += "\\t"; break;
        case 0: shown += "\\0"; break;
        // The two nibbles index the digits: ESC, 0x1b, becomes \x1b.
        default: shown += std::string("\\x") + digits[c >> 4] + digits[c & 15];
        }
    }
    return shown;
}

int report_current_exception(std::ostream &err) {
    try {
        // Rethrows the exception being handled; with none, this would call std::terminate.
        throw;
    } catch (const Failure &f) {
        // an empty message: the command has said what went wrong as it went
        if (!f.message.empty()) err << "tallow: " << printable(f.message) << '\n';
        return f.status;
    } catch (const std::bad_alloc &) {
        err << "tallow: out of memory\n";
    } catch (const std::exception &e) {
        std::string_view what = e.what();
        err << (what.starts_with("tallow: ") ? "" : "tallow: ") << printable(what) << '\n';  // the library's own say so already
    } catch (...) {
        err << "tallow: an unexpected error ended the command\n";
    }
    return kExitUsage;
}

}  // namespace tallow::cli
