#include "fields/kernels/replace_delimiters.h"

#include <cstring>

#include "fields/kernels/occurrence_scan.h"

namespace tallow::fields {
namespace {

// Copies `len` bytes to `out`; the place after them.
char *put(char *out, const char *bytes, std::size_t len) noexcept {
    if (len != 0) std::memcpy(out, bytes, len);
    return out + len;
}

}  // namespace

Replacement plan_replace(std::string_view source, std::string_view old_delimiter, std::size_t new_len) noexcept {
    Replacement r;
    r.occurrences = count_occurrences(source, old_delimiter);
    // The occurrences take at most the source's bytes; the new ones are counted wide.
    r.size = source.size() - r.occurrences * old_delimiter.size() + r.occurrences * new_len;
    return r;
}

void write_replaced(std::string_view source, std::string_view old_delimiter, std::string_view new_delimiter,
                    std::size_t occurrences, char *out) noexcept {
    std::size_t from = 0;
    for (std::size_t i = 0; i < occurrences; ++i) {
        std::size_t at = next_occurrence(source, old_delimiter, from);
        out = put(out, source.data() + from, at - from);
        out = put(out, new_delimiter.data(), new_delimiter.size());
        from = at + old_delimiter.size();
    }
    put(out, source.data() + from, source.size() - from);
}

}  // namespace tallow::fields
