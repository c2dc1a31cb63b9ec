#include "cli/stream.h"

#include <cstring>
#include <string>

#include "cli/failure.h"

namespace tallow::cli {

void write_result(const BoundCall &call, std::int64_t result, Output &out) {
    if (call.entry().result == frame::ResultKind::String) {
        OwnedString s(static_cast<HostString>(result));
        out.write(s.bytes());
    } else {
        out.write_number(result);
    }
    out.put('\n');
}

void run_stream(BoundCall &call, std::size_t input, std::optional<std::string_view> text, int in_fd, Output &out) {
    if (text) {
        OwnedString s = new_variable(*text);
        call.bind_handle(input, s.get());
        write_result(call, call.invoke(), out);
        return;
    }
    // One variable for every line, made at the longest line's size so that assigning a
    // line never has to grow it.
    OwnedString line_var(tallow_str_new(nullptr, kMaxLine));
    if (line_var.get() == 0 || tallow_str_assign(line_var.get(), "", 0) != 0) usage_error("out of memory for host strings");
    call.bind_handle(input, line_var.get());
    LineReader reader(in_fd);
    std::string_view line;
    for (;;) {
        switch (reader.next(line)) {
        case LineReader::Status::Line:
            if (tallow_str_assign(line_var.get(), line.data(), line.size()) != 0) usage_error("out of memory for host strings");
            write_result(call, call.invoke(), out);
            break;
        case LineReader::Status::End:
            return;
        case LineReader::Status::TooLong:
            out.flush();
            usage_error("line " + std::to_string(reader.line_number()) +
                        " is longer than 65535 bytes, more than a host string holds");
        case LineReader::Status::Error:
            out.flush();
            usage_error(std::string("cannot read standard input: ") + std::strerror(reader.error()));
        }
    }
}

}  // namespace tallow::cli
