// The CSV writer: a field is quoted only when it must be, so that what is written reads
// back as the same fields.
#include <cstring>

#include "text/csv.h"
#include "text/csv_marks.h"

namespace tallow::text {

bool csv_needs_quotes(std::string_view value, char delimiter) noexcept {
    const char marks[4] = {'"', delimiter, '\r', '\n'};
    // first_mark gives the size when it finds nothing, so an empty value needs no quotes.
    return detail::first_mark(value.data(), value.size(), marks) != value.size();
}

// Gives the exact length write_csv_field produces: a"b is 3 bytes, plus 1 for the doubled quote
// and 2 for the enclosing ones, 6 in all.
std::size_t csv_field_size(std::string_view value, char delimiter) noexcept {
    if (!csv_needs_quotes(value, delimiter)) return value.size();
    std::size_t quotes = 0;
    for (char c : value) quotes += c == '"' ? 1 : 0;
    return value.size() + quotes + 2;
}

// The caller provides room for the size, the inner quotes and 2 more; no terminator is written.
char *write_quoted_field(char *out, std::string_view value) noexcept {
    *out++ = '"';
    for (std::size_t at = 0; at < value.size();) {
        const void *quote = std::memchr(value.data() + at, '"', value.size() - at);
        // One past the quote, so the copy includes it and only its twin is added after: a"b goes
        // out as a" then " then b.
        const std::size_t stop = quote != nullptr ? static_cast<std::size_t>(static_cast<const char *>(quote) - value.data()) + 1
                                                  : value.size();
        std::memcpy(out, value.data() + at, stop - at);
        out += stop - at;
        if (quote != nullptr) *out++ = '"';  // the quote again: doubled
        at = stop;
    }
    *out++ = '"';
    return out;
}

char *write_csv_field(char *out, std::string_view value, char delimiter) noexcept {
    if (!csv_needs_quotes(value, delimiter)) {
        // An empty view may hold a null pointer, which memcpy must not receive.
        if (!value.empty()) std::memcpy(out, value.data(), value.size());
        return out + value.size();
    }
    return write_quoted_field(out, value);
}

namespace {
// A std::string as a sink for write_csv_record.
struct StringSink {
    std::string &s;
    std::size_t used;
    char *room(std::size_t n) {
        // Grows the string past its committed length so the caller can write in place; commit then
        // cuts it to what was really written. Another call may move the buffer, so the pointer is
        // good only until then.
        s.resize(used + n);
        return s.data() + used;
    }
    void commit(std::size_t n) {
        used += n;
        s.resize(used);
    }
};
}  // namespace

void append_csv_record(std::string &out, const std::vector<std::string_view> &fields, char delimiter) {
    StringSink sink{out, out.size()};
    write_csv_record(sink, fields, delimiter);
}

}  // namespace tallow::text
