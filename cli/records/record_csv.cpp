/*
 * Turns CSV text into packed records, and holds two helpers for values printed as lines. In
 * pack_csv_records each input is read through a RecordInput, and each field goes through
 * encode_value with the codec's type for its position; codec.pack joins the results and
 * write_stream_record sends them to the one Output that the inputs share. The first failure ends
 * the whole run, so later inputs are never opened, though earlier records have already gone to the
 * Output.
 */
#include "cli/records/record_csv.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "cli/failure.h"
#include "cli/output/output_file.h"
#include "cli/output/system_calls.h"
#include "cli/records/item_value.h"
#include "cli/records/record_stream.h"
#include "cli/streams/csv_input.h"

namespace tallow::cli {

void pack_csv_records(const RecordCodec &codec, const std::vector<std::string> &inputs, char delimiter, bool header,
                      Output &out) {
    std::vector<std::string> values;
    for (const std::string &path : inputs) {
        const bool standard = is_standard_stream(path);
        const std::string name = standard ? "standard input" : path;
        int fd = STDIN_FILENO;
        if (!standard) {
            fd = sys::open(path.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0) usage_error("cannot read " + path + ": " + std::strerror(errno));
        }
        // Closes the input at the end of each pass, also when a failure is thrown below, and
        // leaves standard input open. It is declared before the RecordInput, so it is destroyed
        // after it and the descriptor outlives its reader.
        struct Closer {
            int fd;
            ~Closer() {
                if (fd != STDIN_FILENO) sys::close(fd);
            }
        } closer{fd};
        RecordInput in(fd, name, true, delimiter);
        for (bool first = true;; first = false) {
            RecordInput::Status status = in.next();
            if (status == RecordInput::Status::End) break;
            if (status == RecordInput::Status::Malformed) {
                // Flushed ahead of the throw so that the records packed before the malformed one
                // still go out.
                out.flush();
                throw Failure{kExitRecord, in.message()};
            }
            if (status != RecordInput::Status::Record) usage_error(in.message());
            // Tested after the status, so a header that is malformed CSV still fails, but before
            // the count, so a header need not match the template.
            if (header && first) continue;
            const std::string where = name + ": record " + std::to_string(in.number());
            const std::vector<std::string_view> &fields = in.fields();
            if (fields.size() != codec.values())
                usage_error(where + ": " + std::to_string(fields.size()) + (fields.size() == 1 ? " value" : " values") +
                            "; the template lays out " + std::to_string(codec.values()));
            values.clear();
            for (std::size_t i = 0; i < fields.size(); ++i) {
                try {
                    values.push_back(encode_value(codec.type_of(i), fields[i], "item " + std::to_string(i + 1)));
                } catch (Failure &failure) {
                    // The inner text names only the item, so the input and record are put in
                    // front; the same object is rethrown, which keeps its exit status.
                    failure.message = where + ": " + failure.message;
                    throw;
                }
            }
            try {
                write_stream_record(out, codec.pack(values));
            } catch (Failure &failure) {
                failure.message = where + ": " + failure.message;
                throw;
            }
        }
    }
}

std::vector<std::string> header_names(std::string_view names, std::size_t count) {
    std::vector<std::string> out;
    if (names.empty()) {
        for (std::size_t i = 1; i <= count; ++i) out.push_back("item" + std::to_string(i));
        return out;
    }
    for (;;) {
        std::size_t comma = names.find(',');
        // Without a comma left, substr takes the whole rest, so the last name is stored before the
        // loop ends. Empty names count: "a,,b" gives three.
        out.emplace_back(names.substr(0, comma));
        if (comma == std::string_view::npos) break;
        names.remove_prefix(comma + 1);
    }
    if (out.size() != count)
        usage_error("--names gives " + std::to_string(out.size()) + (out.size() == 1 ? " name" : " names") +
                    "; the template lays out " + std::to_string(count) + " items");
    return out;
}

std::size_t unsafe_value(const std::vector<std::string> &texts, std::string_view delimiter) {
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const std::string &t = texts[i];
        if (t.find(delimiter) != std::string::npos || t.find_first_of("\r\n") != std::string::npos) return i + 1;
    }
    return 0;
}

}  // namespace tallow::cli
