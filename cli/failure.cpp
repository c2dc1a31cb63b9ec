#include "cli/failure.h"

#include "record/kernels/result_codes.h"

namespace tallow::cli {

void record_error(std::string_view export_name, int code) {
    const char *meaning = record::result_code_text(code);
    std::string message(export_name);
    message += " returned " + std::to_string(code) + ": ";
    message += meaning != nullptr ? meaning : "an unknown result code";
    throw Failure{kExitRecord, std::move(message)};
}

}  // namespace tallow::cli
