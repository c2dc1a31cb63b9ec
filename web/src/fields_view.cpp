/*
 * Cuts the input at each '\n' and runs one field operation, built once from the delimiter and the
 * parsed list, over the lines in turn, gathering the results in a single buffer.
 */
#include "web/src/fields_view.h"

#include <memory>

#include "cli/failure.h"
#include "cli/streams/line_op.h"

namespace tallow::web {

FieldsOut field_get(std::string_view input, std::string_view delimiter, std::string_view list) {
    FieldsOut result;
    try {
        cli::StreamJob job;
        job.kind = cli::StreamKind::Get;
        job.delimiter = std::string(delimiter);
        job.fields = cli::FieldList::parse(list, "-n");
        std::unique_ptr<cli::LineOp> op = cli::make_fast_op(job);
        cli::OutBytes out;
        std::size_t line_number = 0;
        while (!input.empty()) {
            std::size_t end = input.find('\n');
            std::string_view line = input.substr(0, end);
            // Without a newline the rest is the last line. "a\nb" gives two lines, while "a\n"
            // gives one because nothing is left after it.
            input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
            ++line_number;
            if (line.size() > 65535) {
                result.error = "line " + std::to_string(line_number) + " is longer than 65535 bytes";
                break;
            }
            op->apply(line, out);
            out.put('\n');
        }
        // Set only after the loop, so a cli::Failure leaves the text empty while an overlong line
        // keeps the results before it.
        result.text = std::string(out.view());
    } catch (const cli::Failure &f) {
        result.error = f.message;
    }
    return result;
}

}  // namespace tallow::web
